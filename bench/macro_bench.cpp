// Expands a 20-line macro with three parameters and a condition 2,000 and 20,000 times, in modules
// of 2,000 calls, with the listing and the object written; reports expanded lines per second and
// the peak resident size, which must stay flat as the calls grow tenfold.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "assembler/assembler.h"
#include "bench/assembly_in_scratch_folder.h"

namespace {

constexpr int kCallsPerModule = 2000;
constexpr int kAssembledPerCall = 15;  // the lines of one branch and the 11 after the condition

const char* const kDefinition = R"(BODY $MACRO A,B,C
 $IF A.V>B.V
 LAC  :A:,2
 ADD  :B:
 $ELSE
 LAC  :B:,2
 ADD  :A:
 $ENDIF
 SACL :C:
 LT   :C:
 MPY  :A:
 PAC
 ADD  :A:,4
 SACH :C:,1
 DATA :A.V:,:B.V:,:C.L:
 LARK AR0,:B.V:
 LARP AR0
 MAR  *+
 SUB  :B:
 ABS
 SACL :C:
 $END
)";

// Written as it is made, so that the source's size does not show in the resident size.
void WriteSource(std::ostream& source, int calls) {
  char line[64];
  for (int call = 0; call < calls; ++call) {
    if (call % kCallsPerModule == 0) {
      if (call > 0) source << " END\n";
      source << kDefinition;
      for (int x = 0; x < 8; ++x) {
        std::snprintf(line, sizeof line, "X%d EQU %d\n", x, x * 10);
        source << line;
      }
      source << "Y EQU 35\nZ EQU 100\n";
    }
    if (call % 100 == 0) {
      std::snprintf(line, sizeof line, "L%d", call);
      source << line;
    }
    std::snprintf(line, sizeof line, " BODY X%d,Y,Z\n", call % 8);
    source << line;
  }
  source << " END\n";
}

void ExpandMacroCalls(benchmark::State& state) {
  const int calls = static_cast<int>(state.range(0));
  std::ostringstream source;
  WriteSource(source, calls);
  quarn::bench::AssembleInScratchFolder(state, source.str());
  state.counters["expanded lines/s"] = benchmark::Counter(
      static_cast<double>(calls) * kAssembledPerCall, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(ExpandMacroCalls)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
