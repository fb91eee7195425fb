// What the assembler's benchmarks share: a whole assembly of a generated source, in a scratch
// folder of its own, with the console on the null device.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "assembler/assembler.h"

namespace quarn::bench {

// Runs the assembler on `source` in a scratch folder once per iteration; a run that does not
// end with `status` (0: cleanly) fails the benchmark.
inline void AssembleInScratchFolder(benchmark::State& state, const std::string& source, int expected = 0) {
  char folder[] = "/tmp/quarnmac-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::ofstream("bench.asm") << source;
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  for (auto _ : state) {
    quarn::Assembler as;
    as.console.in = std::fopen("/dev/null", "r");
    as.console.out = std::fopen("/dev/null", "w");
    int status = quarn::RunAssembler(as, "BENCH;");
    std::fclose(as.console.in);
    std::fclose(as.console.out);
    if (status != expected) state.SkipWithError("the generated source did not assemble as it should");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak RSS MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

}  // namespace quarn::bench
