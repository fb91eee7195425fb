// The documents' analyses and their diagnostics: a changed document is assembled again when the
// editor is quiet (or at once, when a request needs it), and every file's diagnostics are published
// to that file, a COPY file's to the COPY file, as quarnmac lists them.
#include "language_server/server.h"

namespace quarn::lsp {
namespace {

constexpr int kErrorSeverity = 1, kWarningSeverity = 2;

// By value: the name may be the stale set's own entry, which the erase below frees.
void AnalyseNow(Server& server, std::string uri) {
  server.stale.erase(uri);
  server.diagnosticsDue = true;
  auto document = server.documents.find(uri);
  if (document == server.documents.end()) return;
  Analyse(document->second, server.bounds, server.analyses[uri]);
}

Json DiagnosticJson(const Analysis& analysis, const FactDiagnostic& diagnostic) {
  auto code = static_cast<Diagnostic>(diagnostic.code);
  std::string text(DiagnosticText(code));
  bool warning = DiagnosticSeverity(code) == Severity::Warning;
  return {{"range", RangeJson(PlaceRange(analysis, diagnostic.place))},
          {"severity", warning ? kWarningSeverity : kErrorSeverity},
          {"source", "quarnmac"},
          {"message", text}};
}

}  // namespace

void MarkStale(Server& server, const std::string& uri) {
  server.stale.insert(uri);
  server.diagnosticsDue = true;
}

const Analysis* CurrentAnalysis(Server& server, const std::string& uri) {
  if (server.documents.count(uri) == 0) return nullptr;
  if (server.stale.count(uri) != 0 || server.analyses.count(uri) == 0) AnalyseNow(server, uri);
  return &server.analyses[uri];
}

void AnalyseAll(Server& server) {
  while (!server.stale.empty()) AnalyseNow(server, *server.stale.begin());
}

void PublishDiagnostics(Server& server) {
  AnalyseAll(server);
  server.diagnosticsDue = false;
  // A file that several open documents reach (a COPY file of two) gets each diagnostic once.
  std::map<std::string, Json> byFile;
  std::set<std::string> seen;  // URI and diagnostic
  for (const auto& [uri, document] : server.documents) byFile[uri] = Json::array();
  for (const auto& [uri, analysis] : server.analyses) {
    if (!analysis.halt.empty())
      byFile[uri].push_back({{"range", RangeJson({})}, {"severity", kErrorSeverity},
                             {"source", "quarnmac"}, {"message", analysis.halt}});
    for (const FactDiagnostic& diagnostic : analysis.facts.diagnostics) {
      const std::string& file = FileUri(analysis, diagnostic.place.file);
      Json entry = DiagnosticJson(analysis, diagnostic);
      if (!seen.insert(file + '\n' + Serialise(entry)).second) continue;
      Json& list = byFile[file];
      if (!list.is_array()) list = Json::array();
      list.push_back(std::move(entry));
    }
  }
  for (auto& [uri, list] : byFile) {
    std::string text = Serialise(list);
    auto last = server.published.find(uri);
    if (last != server.published.end() && last->second == text) continue;
    server.published[uri] = text;
    server.outbox.push_back(Serialise(NotificationMessage(
        "textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", std::move(list)}})));
  }
  // A file no open document reaches any more has its diagnostics cleared once.
  for (auto entry = server.published.begin(); entry != server.published.end();) {
    if (byFile.count(entry->first) != 0) {
      ++entry;
      continue;
    }
    if (entry->second != "[]")
      server.outbox.push_back(Serialise(NotificationMessage(
          "textDocument/publishDiagnostics", {{"uri", entry->first}, {"diagnostics", Json::array()}})));
    entry = server.published.erase(entry);
  }
}

}  // namespace quarn::lsp
