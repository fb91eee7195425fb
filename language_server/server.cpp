// The conversation: every message is read, checked and dispatched from one table of methods, and a
// request always gets exactly one reply, an error where it cannot be served.
#include "language_server/server.h"

#include "platform/program.h"

namespace quarn::lsp {
namespace {

using RequestHandler = Reply (*)(Server&, const Json&);
using NotificationHandler = void (*)(Server&, const Json&);

// Only queues the text. The main loop writes the outbox out after each message and clears it, so
// replies leave in the order they were made.
void Send(Server& server, const Json& message) { server.outbox.push_back(Serialise(message)); }

// A missing step in the path, a value that is no array and items that are no strings all count as
// not offered, so a client that says nothing about markdown is sent plain text.
bool ClientOffers(const Json& params, std::initializer_list<std::string_view> path,
                  std::string_view value) {
  const Json* list = Path(params, path);
  if (list == nullptr || !list->is_array()) return false;
  for (const Json& item : *list)
    if (item.is_string() && item.get_ref<const std::string&>() == value) return true;
  return false;
}

Json Capabilities() {
  // With utf-16 a character position counts UTF-16 code units, not bytes, so a column must be
  // converted before it indexes a line.
  return {
      {"positionEncoding", "utf-16"},
      // Changes come as edits of ranges; a save needs no text, the buffer is already known.
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"hoverProvider", true},
      {"completionProvider", {{"resolveProvider", true}, {"triggerCharacters", {"$"}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentSymbolProvider", true},
      {"workspaceSymbolProvider", true},
  };
}

Reply Initialize(Server& server, const Json& params) {
  // An array of parameters passes the check in HandleMessage and is refused here. The lifecycle
  // has not moved yet, so the client may send initialize again.
  if (!params.is_object()) return BadParams("initialize wants an object of parameters");
  server.client.markdown = ClientOffers(
      params, {"capabilities", "textDocument", "hover", "contentFormat"}, "markdown");
  const Json* nested = Path(params, {"capabilities", "textDocument", "documentSymbol",
                                     "hierarchicalDocumentSymbolSupport"});
  // The type is tested before get<bool>, which throws on a value of another type.
  server.client.hierarchicalSymbols = nested != nullptr && nested->is_boolean() && nested->get<bool>();
  // From here on Dispatch refuses a second initialize and Notify lets notifications through.
  server.lifecycle = Lifecycle::kRunning;
  return Result({{"capabilities", Capabilities()},
                 {"serverInfo", {{"name", "quarnls"}, {"version", kKitVersion}}}});
}

void Initialized(Server&, const Json&) {}

Reply Shutdown(Server& server, const Json&) {
  server.lifecycle = Lifecycle::kShutDown;
  return Result(Json());
}

void Exit(Server& server, const Json&) {
  // The status must be taken before the next line overwrites the lifecycle it depends on. Serve
  // returns it once it sees kExited.
  server.exitStatus = server.lifecycle == Lifecycle::kShutDown ? 0 : 1;
  server.lifecycle = Lifecycle::kExited;
}

void Ignore(Server&, const Json&) {}

// Each row sets one of the two handlers, and the null one tells the kinds apart: `exit` sent with
// an id is answered as an unknown request, and `shutdown` sent without one is dropped.
struct Method {
  std::string_view name;
  RequestHandler request;            // null for a notification
  NotificationHandler notification;  // null for a request
};

constexpr Method kMethods[] = {
    {"initialize", Initialize, nullptr},
    {"initialized", nullptr, Initialized},
    {"shutdown", Shutdown, nullptr},
    {"exit", nullptr, Exit},
    {"textDocument/didOpen", nullptr, DidOpen},
    {"textDocument/didChange", nullptr, DidChange},
    {"textDocument/didSave", nullptr, DidSave},
    {"textDocument/didClose", nullptr, DidClose},
    {"textDocument/hover", Hover, nullptr},
    {"textDocument/completion", Completion, nullptr},
    {"completionItem/resolve", ResolveCompletion, nullptr},
    {"textDocument/definition", Definition, nullptr},
    {"textDocument/references", References, nullptr},
    {"textDocument/documentSymbol", DocumentSymbols, nullptr},
    {"workspace/symbol", WorkspaceSymbols, nullptr},
    // Every request is answered before the next is read, so there is nothing left to cancel.
    {"$/cancelRequest", nullptr, Ignore},
    {"$/setTrace", nullptr, Ignore},
    {"workspace/didChangeConfiguration", nullptr, Ignore},
};

// The match is exact, case included. The pointer leads into the constant table and stays valid for
// the whole run.
const Method* FindMethod(std::string_view name) {
  for (const Method& method : kMethods)
    if (method.name == name) return &method;
  return nullptr;
}

// The order of the checks decides which error is sent: an unknown method before initialize is
// answered with kMethodNotFound, not kServerNotInitialized. Handlers other than Initialize can
// therefore count on an initialised server.
Reply Dispatch(Server& server, const Method* method, std::string_view name, const Json& params) {
  if (method == nullptr || method->request == nullptr)
    return ErrorReply(ErrorCode::kMethodNotFound, "unknown request " + std::string(name));
  if (server.lifecycle == Lifecycle::kStarting && method->request != Initialize)
    return ErrorReply(ErrorCode::kServerNotInitialized, "the server has not been initialised");
  if (server.lifecycle == Lifecycle::kRunning && method->request == Initialize)
    return ErrorReply(ErrorCode::kInvalidRequest, "the server is already initialised");
  if (server.lifecycle == Lifecycle::kShutDown)
    return ErrorReply(ErrorCode::kInvalidRequest, "the server is shutting down");
  return method->request(server, params);
}

// JSON-RPC allows no reply to a notification, so one that is unknown or comes at the wrong time is
// dropped without a word.
void Notify(Server& server, const Method* method, const Json& params) {
  if (method == nullptr || method->notification == nullptr) return;
  // Before initialisation and after shutdown only `exit` means anything.
  if (server.lifecycle != Lifecycle::kRunning && method->notification != Exit) return;
  method->notification(server, params);
}

// Null and fractional ids such as 1.5 are refused, which makes the whole message malformed.
bool IsRequestId(const Json& id) { return id.is_number_integer() || id.is_string(); }

}  // namespace

// Replaces the whole record, so documents, analyses and unsent messages of an earlier use are gone
// and the lifecycle is back at kStarting. Must run before the first message, since it also fills
// the word list.
void StartServer(Server& server, std::string helpFile) {
  server = Server{};
  server.helpFile = std::move(helpFile);
  server.words = BuildLanguageWords();
}

void HandleMessage(Server& server, std::string_view body) {
  // With false as the last argument a syntax error gives a discarded value instead of an
  // exception. An empty body ends up there too.
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    HandleRefusedMessage(server);
    return;
  }
  const Json* id = Member(message, "id");
  // Stays null when the id is absent or of a wrong type, so an error reply can still be built for
  // a malformed message.
  Json replyId = id != nullptr && IsRequestId(*id) ? *id : Json();
  std::string version, name;
  const Json* params = Member(message, "params");
  bool wellFormed = ReadString(message, "jsonrpc", version) && version == "2.0" &&
                    ReadString(message, "method", name) && (id == nullptr || IsRequestId(*id)) &&
                    (params == nullptr || params->is_object() || params->is_array() ||
                     params->is_null());
  if (!wellFormed) {
    // A reply to a request of ours would land here; the server sends none, so it is dropped.
    bool response = Member(message, "result") != nullptr || Member(message, "error") != nullptr;
    // Only a message with an id, a result or error and no method passes as a response. A batch,
    // being an array, has no members to find and gets one kInvalidRequest with a null id.
    if (!(response && id != nullptr && Member(message, "method") == nullptr))
      Send(server, ResponseMessage(replyId, ErrorReply(ErrorCode::kInvalidRequest,
                                                       "not a JSON-RPC 2.0 request")));
    return;
  }
  // A named local, because the reference below may bind to it and must stay valid through the
  // handler's call.
  Json none = Json::object();
  // Some clients send `exit` and `shutdown` with null parameters, which means none.
  const Json& arguments = params != nullptr && !params->is_null() ? *params : none;
  const Method* method = FindMethod(name);
  // The missing id alone makes a message a notification; from here on nothing is sent back for it.
  if (id == nullptr) {
    Notify(server, method, arguments);
    return;
  }
  Send(server, ResponseMessage(replyId, Dispatch(server, method, name, arguments)));
}

// The id is null because none could be read from the message.
void HandleRefusedMessage(Server& server) {
  Send(server, ResponseMessage(Json(), ErrorReply(ErrorCode::kParseError, "unreadable message")));
}

// For prose "P" and code "X" the markdown is "P", an empty line, then X between two fence lines;
// the plain text is "P", an empty line and "X". Either part may be empty, and the empty line then
// falls away.
Json MarkupContent(const Server& server, std::string_view prose, std::string_view code) {
  std::string value;
  if (server.client.markdown) {
    value += prose;
    if (!code.empty()) {
      if (!prose.empty()) value += "\n\n";
      value += "```\n";
      value += code;
      // The closing fence must start a line of its own, so a line end is added unless the code
      // brings one.
      if (code.back() != '\n') value += '\n';
      value += "```\n";
    }
    return {{"kind", "markdown"}, {"value", value}};
  }
  value += prose;
  if (!prose.empty() && !code.empty()) value += "\n\n";
  value += code;
  return {{"kind", "plaintext"}, {"value", value}};
}

}  // namespace quarn::lsp
