// The accumulator arithmetic every add and subtract shares, and the wrap-around helpers that keep the
// 32-bit fields of the record free of signed overflow whatever values the user pokes into them.
#pragma once

#include <cstdint>
#include <limits>

#include "core/machine.h"

namespace quarn {

inline void RaiseError(Machine& m, int32_t condition) { m.breaks.errorFlags |= condition; }

// Two's complement wrap-around, as the processor's own 32-bit registers behave.
inline int32_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Bits shifted out at the top are lost, and a negative word keeps its sign extension.
inline int32_t ShiftLeft(int32_t value, int count) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) << count);
}

// The clock may have been set to any value by the user, so even counting must wrap, never overflow.
inline void AddCycles(Machine& m, int32_t cycles) {
  m.control.clk = static_cast<int32_t>(static_cast<uint32_t>(m.control.clk) + static_cast<uint32_t>(cycles));
}

// ACC + V or ACC - V with overflow detection: outside the 32-bit range OV is set and the result
// saturates (OVM = 1) or wraps (OVM = 0); within it, OV is left as it was. `above` tells which end
// of the range the true result left.
inline int32_t AccumulatorOverflow(Machine& m, int32_t wrapped, bool above) {
  RaiseError(m, kErrorAccOverflow);
  if ((m.control.ovm & 1) == 0) return wrapped;
  return above ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

// The processor's own overflow flag decides, as the host's does here: the sum wraps exactly when the
// true result leaves the range, upwards when V was positive.
inline int32_t AddToAccumulator(Machine& m, int32_t accumulator, int32_t value) {
  int32_t sum = 0;
  if (__builtin_add_overflow(accumulator, value, &sum)) [[unlikely]] return AccumulatorOverflow(m, sum, value > 0);
  return sum;
}

inline int32_t SubtractFromAccumulator(Machine& m, int32_t accumulator, int32_t value) {
  int32_t difference = 0;
  if (__builtin_sub_overflow(accumulator, value, &difference)) [[unlikely]] {
    return AccumulatorOverflow(m, difference, value < 0);
  }
  return difference;
}

inline int32_t SignExtend16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace quarn
