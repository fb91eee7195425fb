// Assembles a generated module of 200,000 lines (labels, every instruction class, expressions,
// DATA and TEXT) into a listing and an object file, and reports lines per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "assembler/assembler.h"

namespace {

constexpr int kLines = 200000;

std::string GeneratedModule() {
  static const char* const kBody[] = {
      " LAC  TAB+%d,3",        " ADD  *+,2,AR1",      " SACH *,4",
      " IN   5,PA2",           " LAR  AR0,%d",        " LARK AR1,>7F",
      " MPYK -%d",             " LACK 255",           " LDPK 1",
      " LARP AR1",             " ZAC",                " B    L%d",
      " DATA %d,>FF,'AB',L%d", " TEXT 'QUARN TEXT'", " ADDH (%d+2)*3/4",
      "* a comment line",
  };
  std::string source = " IDT 'BENCH'\n DSEG\nTAB BSS 64\n DEND\n";
  char line[96];
  int written = 4;
  for (int i = 0; written < kLines - 1; ++i, ++written) {
    const char* body = kBody[i % 16];
    int n = i % 100;
    if (i % 4 == 0) {
      std::snprintf(line, sizeof line, "L%d", i / 4);
      source += line;
    }
    std::snprintf(line, sizeof line, body, n, i / 8);
    source += line;
    source += '\n';
  }
  source += " END\n";
  return source;
}

void AssembleGeneratedModule(benchmark::State& state) {
  char folder[] = "/tmp/quarnmac-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::ofstream("bench.asm") << GeneratedModule();
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  for (auto _ : state) {
    quarn::Assembler as;
    as.console.in = std::fopen("/dev/null", "r");
    as.console.out = std::fopen("/dev/null", "w");
    int status = quarn::RunAssembler(as, "BENCH;");
    std::fclose(as.console.in);
    std::fclose(as.console.out);
    if (status != 0) state.SkipWithError("the generated module did not assemble cleanly");
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak RSS MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

BENCHMARK(AssembleGeneratedModule)->Unit(benchmark::kMillisecond);

}  // namespace
