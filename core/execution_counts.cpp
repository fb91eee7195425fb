// The counted run's bookkeeping off the fast path: the plain cycle's steps, and calls and returns,
// which only the plain cycle runs.
#include "core/execution_counts.h"

#include "core/decode.h"

namespace quarn {

namespace {

// The clock restarts from 0 when it reaches its limit, just before an instruction.
uint64_t CyclesSince(int32_t before, int32_t after) {
  return static_cast<uint64_t>(after >= before ? after - before : after);
}

void Charge(const ExecutionCounts& counts, const OpenCall& call, CallCost& cost) {
  cost.calls += 1;
  cost.cycles += counts.totalCycles - call.cyclesAtEntry;
  cost.instructions += counts.totalInstructions - call.instructionsAtEntry;
}

// Ends the open call `first` and every call opened inside it.
void EndCallsFrom(ExecutionCounts& counts, std::size_t first) {
  while (counts.openCalls.size() > first) {
    const OpenCall& call = counts.openCalls.back();
    Charge(counts, call, counts.calls[{call.site, call.callee}]);
    counts.openCalls.pop_back();
  }
}

// A RET to `target` ends the innermost open call that comes back there, and every call opened
// inside it that never returned. A RET that no call comes back to (a computed jump) ends nothing.
void LeaveCall(ExecutionCounts& counts, int32_t target) {
  for (std::size_t i = counts.openCalls.size(); i-- > 0;) {
    if (counts.openCalls[i].returnAddress != target) continue;
    EndCallsFrom(counts, i);
    return;
  }
}

}  // namespace

void EnterCall(ExecutionCounts& counts, int32_t site, int32_t callee, int32_t returnAddress) {
  // A function called again before its open call returned was left by a jump, not a RET (on a
  // stack four levels deep that is far likelier than a recursion): that call ends here. Kept open,
  // every later call would be charged inside it and the inclusive costs would exceed the run's.
  for (std::size_t i = 0; i < counts.openCalls.size(); ++i) {
    if (counts.openCalls[i].callee != callee) continue;
    EndCallsFrom(counts, i);
    break;
  }
  if (counts.openCalls.size() >= kOpenCallsKept) counts.openCalls.erase(counts.openCalls.begin());
  counts.openCalls.push_back({site, callee, returnAddress, counts.totalCycles, counts.totalInstructions});
}

void CountPlainStep(ExecutionCounts& counts, const Machine& m, int32_t clockBefore) {
  const uint64_t cycles = CyclesSince(clockBefore, m.control.clk);
  if (cycles == 0) return;  // stopped before its fetch
  const int32_t address = m.control.instructionAddress;
  AddressCounts& here = counts.addresses[static_cast<std::size_t>(address & kProgramLast)];
  here.cycles += cycles;
  counts.totalCycles += cycles;
  // A completed instruction has moved PC to its next PC, which is never itself (that stops first).
  const bool completed = m.regs.pc == m.working.nextPc && m.regs.pc != address;
  if (!completed) return;
  here.instructions += 1;
  counts.totalInstructions += 1;
  const Operation operation = DecodeOperation(m.control.opcode);
  if (IsTwoWordBranch(operation) && m.regs.pc != address + 2) here.taken += 1;
  if (operation == Operation::kCALL) EnterCall(counts, address, m.regs.pc, address + 2);
  if (operation == Operation::kCALA) EnterCall(counts, address, m.regs.pc, address + 1);
  if (operation == Operation::kRET) LeaveCall(counts, m.regs.pc);
}

std::map<std::pair<int32_t, int32_t>, CallCost> CallsSoFar(const ExecutionCounts& counts) {
  std::map<std::pair<int32_t, int32_t>, CallCost> calls = counts.calls;
  for (const OpenCall& call : counts.openCalls) Charge(counts, call, calls[{call.site, call.callee}]);
  return calls;
}

}  // namespace quarn
