// The language server's run-wide record and the handling of one message. The program's main loop
// hands every message body here and sends what the record's outbox then holds; the tests do the
// same in-process.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "language_server/analysis.h"
#include "language_server/documents.h"
#include "language_server/language_words.h"
#include "language_server/protocol.h"

namespace quarn::lsp {

// Where the conversation stands: requests before `initialize` and after `shutdown` are refused,
// and `exit` ends it with 0 only after a `shutdown`.
enum class Lifecycle { kStarting, kRunning, kShutDown, kExited };

struct ClientAbilities {
  bool markdown = false;             // hovers and documentation may be markdown
  bool hierarchicalSymbols = false;  // document symbols nest, modules holding their labels
};

struct Server {
  Lifecycle lifecycle = Lifecycle::kStarting;
  int exitStatus = 1;
  ClientAbilities client;
  std::string helpFile;
  MacroBounds bounds;
  std::vector<LanguageWord> words;
  std::map<std::string, Document> documents;  // the open ones, by URI
  std::map<std::string, Analysis> analyses;   // of the open documents, by URI
  std::set<std::string> stale;                // documents changed since their analysis
  bool diagnosticsDue = false;                // an analysis was made or a document closed
  // What each URI's diagnostics were when last published, so that only changes are sent and a
  // file whose diagnostics went away is cleared.
  std::map<std::string, std::string> published;
  std::vector<std::string> outbox;            // message bodies to send, in order
};

void StartServer(Server& server, std::string helpFile);

void HandleMessage(Server& server, std::string_view body);
// A document to be assembled again, and its diagnostics published, when the editor is quiet.
void MarkStale(Server& server, const std::string& uri);
// The work left for when the editor is quiet: the changed documents assembled, and the
// diagnostics that changed published.
void PublishDiagnostics(Server& server);
// A message whose framing could not be read: answered as unparsable.
void HandleRefusedMessage(Server& server);

// ---- the handlers, one file per concern ----
// documents
void DidOpen(Server& server, const Json& params);
void DidChange(Server& server, const Json& params);
void DidSave(Server& server, const Json& params);
void DidClose(Server& server, const Json& params);
// The open document a request names, or null with the error reply set.
const Document* RequestedDocument(const Server& server, const Json& params, Reply& refusal);
// The place in an open document a request names, with its line; false with the error reply set.
struct RequestedPlace {
  const Document* document = nullptr;
  Position position;
  std::string_view line;
  std::size_t column = 0;  // bytes into the line
};
bool ReadRequestedPlace(const Server& server, const Json& params, RequestedPlace& place,
                        Reply& refusal);
// The analysis of the requested place's document, and the module that holds the place.
struct PlaceInRun {
  const Analysis* analysis = nullptr;
  const ModuleFacts* module = nullptr;
};
PlaceInRun AnalysedPlace(Server& server, const RequestedPlace& place);
// One symbol of one module of one run.
struct SymbolInRun {
  const Analysis* analysis;
  const ModuleFacts* module;
  int symbol;
};
// The symbols that are one across modules: a name one module exports by DEF and others import by
// REF or SREF, wherever the open documents hold them. A symbol of one module alone is only itself.
std::vector<SymbolInRun> LinkedSymbols(Server& server, const SymbolInRun& start, std::string_view name);
// The analysis of an open document, made now if the document changed since; null when the
// document is not open.
const Analysis* CurrentAnalysis(Server& server, const std::string& uri);
// Every open document's analysis made current: for the questions that span documents.
void AnalyseAll(Server& server);
// navigation
Reply Definition(Server& server, const Json& params);
Reply References(Server& server, const Json& params);
Reply DocumentSymbols(Server& server, const Json& params);
Reply WorkspaceSymbols(Server& server, const Json& params);
// hover and completion
Reply Hover(Server& server, const Json& params);
Reply Completion(Server& server, const Json& params);
Reply ResolveCompletion(Server& server, const Json& params);

// The text shown to the user, as markdown or as plain text as the client reads it; `code` is
// shown as it stands, in a fixed-width block.
Json MarkupContent(const Server& server, std::string_view prose, std::string_view code);

}  // namespace quarn::lsp
