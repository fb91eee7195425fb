// The engine's speed as a ratio to the bare interpreter's on the same program: rounds that run the
// bare interpreter (a child process, which times itself), the engine plainly, and the engine with
// twenty breakpoints that are never hit and the trace ring on, one after the other so that the
// machine's load falls alike on all three; then the median ratio of instructions per second.
// Arguments: rounds (5) and runs of the program per measurement (2).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/engine.h"
#include "core/machine.h"

extern char** environ;

namespace {

using namespace quarn;

struct Measure {
  double instructions = 0;
  double seconds = 0;
  double Rate() const { return instructions / seconds; }
};

std::vector<int16_t> ReadWords(const char* path) {
  std::vector<int16_t> words;
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return words;
  unsigned word = 0;
  while (words.size() < static_cast<std::size_t>(kProgramWords) && std::fscanf(file, "%x", &word) == 1) {
    words.push_back(static_cast<int16_t>(word));
  }
  std::fclose(file);
  return words;
}

// The bare interpreter prints "<instructions> <seconds>" for all its runs together.
bool RunBare(int runs, Measure& measure) {
  int output[2];
  if (pipe(output) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  std::string program = QUARN_BARE_INTERPRETER;
  std::string words = QUARN_LOOP_WORDS;
  std::string count = std::to_string(runs);
  char* argv[] = {program.data(), words.data(), count.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got = 0; (got = read(output[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(output[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(text.c_str(), "%lf %lf", &measure.instructions, &measure.seconds) == 2 && measure.seconds > 0;
}

bool NoKey(void*) { return false; }

Machine Loaded(const std::vector<int16_t>& words) {
  Machine m;
  PowerUp(m);
  std::copy(words.begin(), words.end(), m.program.begin());
  return m;
}

// Twenty entries of the kinds the program never meets: data ranges away from its words 5 to 9,
// program patterns and ranges (it makes no table transfer), instruction addresses above it.
void SetQuietBreakpoints(Machine& m) {
  const Breakpoint entries[] = {
      {0x10, 0x1F, 1, kBreakDataRange, {}, {}},     {0x20, 0x2F, 2, kBreakDataRange, {}, {}},
      {0x30, 0x3F, 3, kBreakDataRange, {}, {}},     {0x40, 0x7F, 3, kBreakDataRange, {}, {}},
      {0x80, 0x8F, 1, kBreakDataRange, {}, {}},     {0x00, 0x04, 2, kBreakDataRange, {}, {}},
      {0x1234, 0xFFFF, 2, kBreakProgramPattern, {}, {}}, {0x0000, 0x0000, 2, kBreakProgramPattern, {}, {}},
      {0x4321, 0xFFFF, 2, kBreakProgramPattern, {}, {}}, {0x8000, 0x8000, 2, kBreakProgramPattern, {}, {}},
      {0x000, 0xFFF, 4, kBreakProgramRange, {}, {}},     {0x200, 0x2FF, 4, kBreakProgramRange, {}, {}},
      {0x300, 0x3FF, 4, kBreakProgramRange, {}, {}},     {0x600, 0x6FF, 4, kBreakProgramRange, {}, {}},
      {0x100, 0x100, 5, kBreakInstruction, {}, {}},      {0x101, 0x1FF, 5, kBreakInstruction, {}, {}},
      {0x400, 0x400, 5, kBreakInstruction, {}, {}},      {0x5FF, 0x600, 5, kBreakInstruction, {}, {}},
      {0xFFF, 0xFFF, 5, kBreakInstruction, {}, {}},      {0x20, 0x2F, 5, kBreakInstruction, {}, {}},
  };
  for (const Breakpoint& entry : entries) m.breaks.entries[m.breaks.count++] = entry;
  m.trace.on = 1;
}

// Instructions executed until the branch to itself: those completed (the trace counts them) and the
// branch, which stops before its end.
double InstructionsPerRun(const std::vector<int16_t>& words) {
  Machine m = Loaded(words);
  m.trace.on = 1;
  Run(m);
  return static_cast<double>(m.trace.count) + 1;
}

bool RunEngine(const std::vector<int16_t>& words, bool watched, int runs, double instructionsPerRun,
               Measure& measure) {
  Machine start = Loaded(words);
  if (watched) SetQuietBreakpoints(start);
  measure = {};
  for (int run = 0; run < runs; ++run) {
    Machine m = start;
    const auto begin = std::chrono::steady_clock::now();
    const int32_t stop = Run(m, KeyHook{NoKey, nullptr});
    measure.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (stop != kStopBranchToSelf) return false;
    measure.instructions += instructionsPerRun;
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const std::vector<int16_t> words = ReadWords(QUARN_LOOP_WORDS);
  if (words.empty()) {
    std::printf("engine ratio: %s cannot be read; skipped\n", QUARN_LOOP_WORDS);
    return 0;
  }
  const double perRun = InstructionsPerRun(words);
  std::printf("engine against the bare interpreter: %.0f instructions per run, %d runs per measure\n", perRun,
              runs);
  std::printf("round   bare M/s   plain M/s  ratio   watched M/s  ratio\n");
  std::vector<double> plainRatios;
  std::vector<double> watchedRatios;
  for (int round = 1; round <= rounds; ++round) {
    Measure bare;
    Measure plain;
    Measure watched;
    if (!RunBare(runs, bare)) {
      std::printf("engine ratio: the bare interpreter did not run; skipped\n");
      return 0;
    }
    if (bare.instructions != perRun * runs) {
      std::printf("engine ratio: the bare interpreter counted %.0f instructions, the engine %.0f\n",
                  bare.instructions, perRun * runs);
      return 1;
    }
    if (!RunEngine(words, false, runs, perRun, plain) || !RunEngine(words, true, runs, perRun, watched)) {
      std::printf("engine ratio: the engine did not end on the program's branch to itself\n");
      return 1;
    }
    plainRatios.push_back(plain.Rate() / bare.Rate());
    watchedRatios.push_back(watched.Rate() / bare.Rate());
    std::printf("%5d %10.1f %11.1f %6.2f %13.1f %6.2f\n", round, bare.Rate() / 1e6, plain.Rate() / 1e6,
                plainRatios.back(), watched.Rate() / 1e6, watchedRatios.back());
  }
  std::printf("median ratio to the bare interpreter: plain %.2f (target 1.0), 20 breakpoints and trace %.2f "
              "(target 0.4)\n",
              Median(plainRatios), Median(watchedRatios));
  return 0;
}
