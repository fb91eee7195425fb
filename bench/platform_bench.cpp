// A name typed in another case than the file's ("C1.ASM" for c1.asm) is found through a listing of
// its directory. The cost of such a lookup must not grow with the number of other files there: the
// crowded folder should cost at most about as much as the empty one.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

// A folder holding c1.asm and `others` further files.
std::string MakeFolder(int others) {
  char pattern[] = "/tmp/quarn-bench-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::ofstream(folder + "/c1.asm") << " NOP\n";
  for (int i = 0; i < others; ++i) std::ofstream(folder + "/other" + std::to_string(i) + ".asm");
  usleep(50000);  // a directory changed this instant is listed anew at each lookup
  return folder;
}

void BM_CaseBlindLookup(benchmark::State& state) {
  std::string folder = MakeFolder(static_cast<int>(state.range(0)));
  std::string name = folder + "/C1.ASM";
  for (auto _ : state) benchmark::DoNotOptimize(quarn::ExistingPath(name));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CaseBlindLookup)->Arg(0)->Arg(3000);

}  // namespace
