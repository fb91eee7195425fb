// How fast the engine runs a typical inner loop: loads, adds with shifts, stores, indirect addressing
// counted down with BANZ, and a multiply-accumulate with LTA, MPY and APAC. The run ends through the
// key hook after a fixed number of polls, exactly as a user's key would end it, so the figure is
// that of a plain run with no step count.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#include "core/engine.h"
#include "core/execution_counts.h"
#include "core/machine.h"

namespace {

using namespace quarn;

constexpr std::array<uint16_t, 20> kLoop = {
    0x7F89,          // 00 ZAC
    0x700F,          // 01 LARK AR0,15       loop counter
    0x7110,          // 02 LARK AR1,>10      pointer to the samples
    0x6881,          // 03 MAR  *,AR1
    0x6AA8,          // 04 LT   *+           next sample
    0x6D30,          // 05 MPY  >30
    0x6C31,          // 06 LTA  >31
    0x6D32,          // 07 MPY  >32
    0x7F8F,          // 08 APAC
    0x5040,          // 09 SACL >40
    0x2341,          // 0A LAC  >41,3
    0x0242,          // 0B ADD  >42,2
    0x5043,          // 0C SACL >43
    0x6880,          // 0D MAR  *,AR0
    0xF400, 0x0003,  // 0E BANZ >03
    0x7110,          // 10 LARK AR1,>10
    0x700F,          // 11 LARK AR0,15
    0xF900, 0x0003,  // 12 B    >03
};

constexpr int kPollsPerRun = 256;  // the run ends on the poll after these

Machine LoopMachine() {
  Machine m;
  PowerUp(m);
  for (std::size_t i = 0; i < kLoop.size(); ++i) m.program[i] = static_cast<int16_t>(kLoop[i]);
  for (int i = 0; i < 16; ++i) m.data[0x10 + i] = static_cast<int16_t>(i * 100 - 700);
  m.data[0x30] = 3;
  m.data[0x31] = -5;
  m.data[0x32] = 7;
  m.data[0x41] = 11;
  m.data[0x42] = 13;
  return m;
}

bool StopAfterPolls(void* context) {
  int& polls = *static_cast<int*>(context);
  return ++polls > kPollsPerRun;
}

// With `counts`, every run is counted as quarnemu's --profile and --coverage count it.
void Loop(benchmark::State& state, Machine m, ExecutionCounts* counts = nullptr) {
  for (auto _ : state) {
    int polls = 0;
    const KeyHook key{StopAfterPolls, &polls};
    const int32_t code = counts != nullptr ? Run(m, key, *counts) : Run(m, key);
    if (code != kStopKeyPressed) state.SkipWithError("the loop stopped by itself");
    benchmark::DoNotOptimize(m.regs.acc);
  }
  state.counters["instructions/s"] = benchmark::Counter(
      static_cast<double>(kPollsPerRun) * kKeyPollInterval, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainRun(benchmark::State& state) { Loop(state, LoopMachine()); }

// Twenty breakpoints that never fire, of every type, and the trace ring recording every instruction.
void BM_TwentyBreakpointsAndTrace(benchmark::State& state) {
  Machine m = LoopMachine();
  const Breakpoint entries[] = {
      {0x7ABC, 0xFFFF, 1, kBreakDataPattern, {}, {}},  {0x6ABC, 0xFFFF, 1, kBreakDataPattern, {}, {}},
      {0x5ABC, 0xFFFF, 1, kBreakDataPattern, {}, {}},  {0x4ABC, 0xFFFF, 1, kBreakDataPattern, {}, {}},
      {0x1234, 0xFFFF, 2, kBreakProgramPattern, {}, {}}, {0x4321, 0xFFFF, 2, kBreakProgramPattern, {}, {}},
      {0x80, 0x8F, 1, kBreakDataRange, {}, {}},          {0x50, 0x5F, 2, kBreakDataRange, {}, {}},
      {0x60, 0x6F, 3, kBreakDataRange, {}, {}},          {0x44, 0x4F, 3, kBreakDataRange, {}, {}},
      {0x00, 0x0F, 2, kBreakDataRange, {}, {}},          {0x70, 0x7F, 1, kBreakDataRange, {}, {}},
      {0x200, 0x2FF, 4, kBreakProgramRange, {}, {}},     {0x300, 0x3FF, 4, kBreakProgramRange, {}, {}},
      {0x100, 0x100, 5, kBreakInstruction, {}, {}},      {0x101, 0x101, 5, kBreakInstruction, {}, {}},
      {0x102, 0x102, 5, kBreakInstruction, {}, {}},      {0x103, 0x103, 5, kBreakInstruction, {}, {}},
      {0x104, 0x104, 5, kBreakInstruction, {}, {}},      {0x20, 0x2F, 5, kBreakInstruction, {}, {}},
  };
  for (const Breakpoint& entry : entries) m.breaks.entries[m.breaks.count++] = entry;
  m.trace.on = 1;
  Loop(state, m);
}

// The plain run counted: per address instructions, cycles and branches taken.
void BM_CountedRun(benchmark::State& state) {
  auto counts = std::make_unique<ExecutionCounts>();
  Loop(state, LoopMachine(), counts.get());
  if (counts->totalInstructions == 0) state.SkipWithError("nothing was counted");
}

BENCHMARK(BM_PlainRun);
BENCHMARK(BM_CountedRun);
BENCHMARK(BM_TwentyBreakpointsAndTrace);

}  // namespace
