// Assembles a generated module of 200,000 lines (labels, every instruction class, expressions,
// DATA and TEXT) into a listing and an object file, and reports lines per second. A second
// benchmark puts a one-line module behind a big one, so that the big module's summary goes
// through "$TEMP.DAT"; its time should grow in proportion to the big module's lines. Two more
// scale the macro-library lookup: N declarations of one library before N unknown opcodes, and a
// macro that declares the library and calls itself N deep; both should grow in proportion to N.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "assembler/assembler.h"
#include "bench/assembly_in_scratch_folder.h"

namespace {

constexpr int kLines = 200000;

// A label every `labelEvery` lines.
std::string GeneratedModule(int lines, int labelEvery) {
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
  int labels = 0;
  for (int i = 0; written < lines - 1; ++i, ++written) {
    const char* body = kBody[i % 16];
    int n = i % 100;
    if (i % labelEvery == 0 && body[0] != '*') {
      // L0 to L99999, then M0 to M99999 and so on: a name has at most six characters.
      int label = labels++;
      std::snprintf(line, sizeof line, "%c%d", 'L' + label / 100000, label % 100000);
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
  quarn::bench::AssembleInScratchFolder(state, GeneratedModule(kLines, 4));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
}

void BigModuleThenOneLine(benchmark::State& state) {
  auto lines = static_cast<int>(state.range(0));
  // Every statement has a label: the summary carries nearly as many symbols as the module has lines.
  quarn::bench::AssembleInScratchFolder(state, GeneratedModule(lines, 1) + " END\n");
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(lines);
}

// Every unknown opcode is looked for in the libraries, in both passes.
void LibraryDeclaredAgainAndAgain(benchmark::State& state) {
  auto count = static_cast<int>(state.range(0));
  std::string source;
  for (int i = 0; i < count; ++i) source += " MLIB 'LIB/M'\n";
  for (int i = 0; i < count; ++i) source += " NOSUCH\n";
  quarn::bench::AssembleInScratchFolder(state, source, 1);
  state.SetComplexityN(count);
}

// Each level declares the library again and meets an unknown opcode.
void SelfCallingMacroDeclaringALibrary(benchmark::State& state) {
  auto depth = static_cast<int>(state.range(0));
  std::string source =
      "REC  $MACRO N\n     MLIB 'LIB/M'\n     NOSUCH\n     $IF N.V\n     REC  :N.V:-1\n     $ENDIF\n"
      "     $END\n     REC  " + std::to_string(depth) + "\n     END\n";
  quarn::bench::AssembleInScratchFolder(state, source, 1);
  state.SetComplexityN(depth);
}

BENCHMARK(AssembleGeneratedModule)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryDeclaredAgainAndAgain)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(SelfCallingMacroDeclaringALibrary)  // calls nest at most 1000 deep
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BigModuleThenOneLine)
    ->Arg(75000)
    ->Arg(150000)
    ->Arg(300000)
    ->MinTime(2.0)  // enough runs of each size that the growth, not the noise, shows
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
