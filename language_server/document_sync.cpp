// The editor's buffers: opened with their text, changed by edits of ranges or whole, saved, closed.
// Each change makes the document's analysis stale; a saved file also makes stale every document
// that COPYs it, since COPY files are read from disk. A notification that names no open document,
// or carries no usable text, changes nothing: the protocol gives a notification no reply to say so.
#include "language_server/server.h"

namespace quarn::lsp {
namespace {

Document* NamedDocument(Server& server, const Json& params) {
  std::string uri;
  if (!ReadDocumentUri(params, uri)) return nullptr;
  auto found = server.documents.find(uri);
  return found == server.documents.end() ? nullptr : &found->second;
}

}  // namespace

void DidOpen(Server& server, const Json& params) {
  const Json* item = Member(params, "textDocument");
  Document document;
  std::string text;
  if (item == nullptr || !ReadString(*item, "uri", document.uri) ||
      !ReadString(*item, "text", text))
    return;
  ReadInteger(*item, "version", document.version);
  document.path = PathOfUri(document.uri);
  SetText(document, std::move(text));
  MarkStale(server, document.uri);
  server.documents[document.uri] = std::move(document);
}

void DidChange(Server& server, const Json& params) {
  Document* document = NamedDocument(server, params);
  const Json* changes = Member(params, "contentChanges");
  if (document == nullptr || changes == nullptr || !changes->is_array()) return;
  // The edits apply one after the other, each to the text the one before left.
  for (const Json& change : *changes) {
    std::string text;
    if (!ReadString(change, "text", text)) continue;
    Range range;
    if (Member(change, "range") == nullptr) {
      SetText(*document, std::move(text));
    } else if (ReadRange(change, "range", range)) {
      ReplaceRange(*document, range, text);
    }
  }
  if (const Json* item = Member(params, "textDocument"))
    ReadInteger(*item, "version", document->version);
  MarkStale(server, document->uri);
}

void DidSave(Server& server, const Json& params) {
  Document* document = NamedDocument(server, params);
  if (document == nullptr) return;
  std::string text;
  if (ReadString(params, "text", text)) SetText(*document, std::move(text));
  MarkStale(server, document->uri);
  for (const auto& [uri, analysis] : server.analyses)
    for (std::size_t file = 1; file < analysis.files.size(); ++file)
      if (analysis.files[file].path == document->path) MarkStale(server, uri);
}

void DidClose(Server& server, const Json& params) {
  std::string uri;
  if (!ReadDocumentUri(params, uri)) return;
  server.documents.erase(uri);
  server.analyses.erase(uri);
  server.stale.erase(uri);
  server.diagnosticsDue = true;
}

const Document* RequestedDocument(const Server& server, const Json& params, Reply& refusal) {
  std::string uri;
  if (!ReadDocumentUri(params, uri)) {
    refusal = BadParams("textDocument.uri is missing");
    return nullptr;
  }
  auto found = server.documents.find(uri);
  if (found == server.documents.end()) {
    refusal = BadParams("the document is not open: " + uri);
    return nullptr;
  }
  return &found->second;
}

bool ReadRequestedPlace(const Server& server, const Json& params, RequestedPlace& place,
                        Reply& refusal) {
  place.document = RequestedDocument(server, params, refusal);
  if (place.document == nullptr) return false;
  if (!ReadPosition(params, "position", place.position)) {
    refusal = BadParams("position is missing");
    return false;
  }
  place.line = LineText(*place.document, place.position.line);
  place.column = ByteColumn(place.line, place.position.character);
  return true;
}

}  // namespace quarn::lsp
