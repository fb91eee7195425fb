// Small helpers for the processor's tests: a machine with a program in place, and runs of a given
// number of instructions.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/engine.h"
#include "core/machine.h"

namespace quarn::testing {

// A powered-up machine with `words` in program memory from `origin`, PC at `origin`.
inline Machine MachineWith(std::initializer_list<uint16_t> words, int origin = 0) {
  Machine m;
  PowerUp(m);
  int address = origin;
  for (uint16_t word : words) m.program[address++] = static_cast<int16_t>(word);
  m.regs.pc = origin;
  return m;
}

// Runs with a step count, as the single-step and NB commands do.
inline int32_t Step(Machine& m, int32_t instructions = 1) {
  m.breaks.stepCount = instructions;
  return Run(m);
}

inline constexpr int32_t Word32(uint32_t bits) { return static_cast<int32_t>(bits); }

}  // namespace quarn::testing
