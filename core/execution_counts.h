// What a counted run adds up for a profile or a coverage report: per program address the
// instructions completed there, the cycles they took and how often a branch there was taken; and
// the calls, CALL or CALA to the RET that comes back to them, and interrupts from where they
// struck, each with the cycles and instructions spent inside. The counts live beside the machine,
// never in it, and only Run's counted path touches them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/machine.h"

namespace quarn {

struct AddressCounts {
  uint64_t instructions = 0;
  uint64_t cycles = 0;
  uint64_t taken = 0;  // branches only: the times it went to its target
};

// The cost of one call site's calls of one function: made, and spent inside them, the return
// included.
struct CallCost {
  uint64_t calls = 0;
  uint64_t cycles = 0;
  uint64_t instructions = 0;
};

// A call not yet returned from: where it was made, where it went, where it comes back to, and the
// totals when it was made.
struct OpenCall {
  int32_t site = 0;
  int32_t callee = 0;
  int32_t returnAddress = 0;
  uint64_t cyclesAtEntry = 0;
  uint64_t instructionsAtEntry = 0;
};

// Calls are kept this deep; a program that calls without returning loses its oldest open calls.
inline constexpr std::size_t kOpenCallsKept = 1024;

struct ExecutionCounts {
  std::array<AddressCounts, kProgramWords> addresses{};
  uint64_t totalInstructions = 0;
  uint64_t totalCycles = 0;
  std::vector<OpenCall> openCalls;
  std::map<std::pair<int32_t, int32_t>, CallCost> calls;  // by site and callee
  std::array<bool, kProgramWords> interruptSites{};      // calls made by interrupts striking there
};

// The totals of the fast instructions since they were last added to the counts' totals. The fast
// cycle keeps them in registers: added up in memory, each instruction would wait for the one
// before it.
struct RunningTotals {
  uint64_t instructions = 0;
  uint64_t cycles = 0;
};

// A fast instruction completed at `address` in `cycles` cycles.
[[gnu::always_inline]] inline void CountInstruction(ExecutionCounts& counts, RunningTotals& totals, int64_t address,
                                                    int32_t cycles) {
  AddressCounts& here = counts.addresses[static_cast<std::size_t>(address)];
  here.instructions += 1;
  here.cycles += static_cast<uint64_t>(cycles);
  totals.instructions += 1;
  totals.cycles += static_cast<uint64_t>(cycles);
}

// Before anything reads the totals, and before the run returns.
[[gnu::always_inline]] inline void AddTotals(ExecutionCounts& counts, RunningTotals& totals) {
  counts.totalInstructions += totals.instructions;
  counts.totalCycles += totals.cycles;
  totals = {};
}

[[gnu::always_inline]] inline void CountBranchTaken(ExecutionCounts& counts, int64_t address) {
  counts.addresses[static_cast<std::size_t>(address)].taken += 1;
}

// A call to `callee` from `site` that comes back to `returnAddress`, from here on.
void EnterCall(ExecutionCounts& counts, int32_t site, int32_t callee, int32_t returnAddress);

// What a step of the plain cycle did, from the machine after it and the clock before it: the cycles
// it added go to the instruction it ran; when that instruction completed, it is counted, with its
// branch taken and its call or return.
void CountPlainStep(ExecutionCounts& counts, const Machine& m, int32_t clockBefore);

// The calls still open, charged as if they returned now: what a session that ends inside a call
// (or inside an interrupt) shows. The open calls stay open.
std::map<std::pair<int32_t, int32_t>, CallCost> CallsSoFar(const ExecutionCounts& counts);

}  // namespace quarn
