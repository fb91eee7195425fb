// quarnls on a source of 10,000 lines: the diagnostics after one edit (the buffer assembled in both
// passes and its diagnostics published), beside quarnmac's whole run on the same text with its
// listing and object written; and the server's resident size over 1,000 edits of the buffer, which
// must stay flat.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "assembler/assembler.h"
#include "language_server/server.h"

namespace {

constexpr int kLines = 10000;
constexpr const char* kUri = "file:///tmp/quarnls-bench/bench.asm";

// A module of labels, equates, instructions of every operand class, data and macro calls.
std::string Source() {
  std::string text = "       IDT  'BENCH'\nTWICE  $MACRO A\n       LAC  :A:\n       ADD  :A:\n"
                     "       $END\n";
  char line[64];
  int lines = 5;
  for (int i = 0; lines < kLines - 1; ++i) {
    std::snprintf(line, sizeof line, "V%d     EQU  %d\n", i, i % 128);
    text += line;
    std::snprintf(line, sizeof line, "L%d     LAC  V%d,2\n", i, i);
    text += line;
    text += "       SACL *+,0,AR1\n       LARK AR0,5\n       MPYK 100\n";
    std::snprintf(line, sizeof line, "       BANZ L%d\n", i);
    text += line;
    std::snprintf(line, sizeof line, "       TWICE V%d\n", i);
    text += line;
    std::snprintf(line, sizeof line, "       DATA V%d,L%d,>FF\n", i, i);
    text += line;
    lines += 8;
  }
  text += "       END\n";
  return text;
}

std::string Message(const quarn::lsp::Json& message) { return quarn::lsp::Serialise(message); }

void Open(quarn::lsp::Server& server, const std::string& text) {
  using quarn::lsp::Json;
  quarn::lsp::StartServer(server, "");
  quarn::lsp::HandleMessage(server, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  quarn::lsp::HandleMessage(server, Message({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
      {"params", {{"textDocument", {{"uri", kUri}, {"version", 1}, {"text", text}}}}}}));
  quarn::lsp::PublishDiagnostics(server);
  server.outbox.clear();
}

// Line 7 of the source (L0's instruction) made wrong and right again in turn.
void Edit(quarn::lsp::Server& server, int version) {
  using quarn::lsp::Json;
  Json range = {{"start", {{"line", 6}, {"character", 7}}}, {"end", {{"line", 6}, {"character", 10}}}};
  quarn::lsp::HandleMessage(server, Message({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
      {"params", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                  {"contentChanges", {{{"range", range}, {"text", version % 2 ? "LAC" : "LXX"}}}}}}}));
  quarn::lsp::PublishDiagnostics(server);
}

long ResidentKilobytes() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// quarnmac's whole run on the text, as its user runs it: the file read, listing and object written.
double QuarnmacSeconds(const std::string& text) {
  char folder[] = "/tmp/quarnls-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 0;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::ofstream("bench.asm") << text;
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    quarn::Assembler as;
    as.console.in = std::fopen("/dev/null", "r");
    as.console.out = std::fopen("/dev/null", "w");
    quarn::RunAssembler(as, "BENCH;");
    std::fclose(as.console.in);
    std::fclose(as.console.out);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  return best;
}

void DiagnosticsAfterAnEdit(benchmark::State& state) {
  const std::string text = Source();
  quarn::lsp::Server server;
  Open(server, text);
  int version = 1;
  double editing = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Edit(server, ++version);
    editing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (server.outbox.empty()) state.SkipWithError("no diagnostics were published");
    server.outbox.clear();
  }
  double quarnmac = QuarnmacSeconds(text);
  state.counters["quarnmac ms"] = quarnmac * 1000;
  // An edit's time over quarnmac's whole run: below 2 is the goal.
  state.counters["x quarnmac"] = editing / static_cast<double>(state.iterations()) / quarnmac;
}

void ResidentSizeOverAThousandEdits(benchmark::State& state) {
  const std::string text = Source();
  for (auto _ : state) {
    quarn::lsp::Server server;
    Open(server, text);
    for (int version = 2; version < 12; ++version) Edit(server, version);
    long early = ResidentKilobytes();
    for (int version = 12; version < 1002; ++version) {
      Edit(server, version);
      server.outbox.clear();
    }
    state.counters["RSS after 10 edits MB"] = static_cast<double>(early) / 1024;
    state.counters["RSS after 1000 edits MB"] = static_cast<double>(ResidentKilobytes()) / 1024;
  }
}

BENCHMARK(DiagnosticsAfterAnEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(ResidentSizeOverAThousandEdits)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
