// The execution engine: runs the processor from its PC until something stops it and returns the
// reason as a stop code, which it also leaves in m.control.stopCode.
//
// IN and OUT hand over to the caller. On kStopInputPending the caller puts the input word into
// m.regs.portValue (the port is m.pins.portNumber) and calls Run again, which finishes the IN and
// carries on. On kStopOutputPending the word to deliver is in m.regs.portValue; the caller delivers it
// and calls Run again. Setting the stop code to anything else in between (Reset sets 0) abandons the
// suspended instruction.
#pragma once

#include <cstdint>

#include "core/machine.h"

namespace quarn {

inline constexpr int32_t kStopNone = 0;
inline constexpr int32_t kStopInputPending = 2600;
inline constexpr int32_t kStopOutputPending = 2780;
inline constexpr int32_t kStopKeyPressed = 5000;
inline constexpr int32_t kStopSubcNegative = 6000;  // SUBC with a negative operand or accumulator
inline constexpr int32_t kStopIllegalOpcode = 7601;
inline constexpr int32_t kStopBadIndirectBits = 8662;
inline constexpr int32_t kStopIncrementAndDecrement = 8670;
inline constexpr int32_t kStopBranchToSelf = 9011;
inline constexpr int32_t kStopSubcWait = 9950;
inline constexpr int32_t kStopStepsExpired = 10000;
inline constexpr int32_t kStopFetchAbove1535 = 10100;
inline constexpr int32_t kStopDataAbove143 = 10144;
inline constexpr int32_t kStopTimedInterrupt = 10150;
inline constexpr int32_t kStopErrorBreak = 10400;
inline constexpr int32_t kStopProgramAbove4095 = 10496;
// Breakpoint stops are these bases plus the entry number, 1 to 20.
inline constexpr int32_t kStopInstructionBreakpoint = 11000;
inline constexpr int32_t kStopProgramBreakpoint = 12000;
inline constexpr int32_t kStopDataBreakpoint = 13000;

// The caller's key-press test: true when a key is waiting (the caller discards the waiting keys).
// The engine asks at the start of every call and then every kKeyPollInterval instructions, never per
// instruction, so the test may be a system call. A null test never reports a key (the board model).
struct KeyHook {
  bool (*pressed)(void* context) = nullptr;
  void* context = nullptr;
};

inline constexpr int kKeyPollInterval = 4096;

int32_t Run(Machine& m, const KeyHook& key = {});

// The same run, adding what it executed to `counts` (core/execution_counts.h): a path of its own,
// chosen once per call, so that a run without counts pays nothing for them.
struct ExecutionCounts;
int32_t Run(Machine& m, const KeyHook& key, ExecutionCounts& counts);

// A timed interrupt is due once it is active and the clock has reached its due time.
inline bool TimedInterruptDue(const Machine& m) {
  return m.timed.active != 0 && m.control.clk >= m.timed.dueTime;
}

}  // namespace quarn
