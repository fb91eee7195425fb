// The accumulator arithmetic every add and subtract shares, and the wrap-around helpers that keep the
// 32-bit fields of the record free of signed overflow whatever values the user pokes into them.
#pragma once

#include <cstdint>
#include <limits>

#include "simulator/core/machine.h"

namespace quarn {

// Error conditions are raised through here so that the end of instruction knows to look at them.
inline void RaiseError(Machine& m, int32_t condition) {
  m.breaks.errorFlags |= condition;
  m.working.attention = 1;
}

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
// saturates (OVM = 1) or wraps (OVM = 0); within it, OV is left as it was.
inline int32_t AccumulatorSum(Machine& m, int64_t trueResult) {
  if (trueResult > std::numeric_limits<int32_t>::max()) [[unlikely]] {
    RaiseError(m, kErrorAccOverflow);
    return (m.control.ovm & 1) ? std::numeric_limits<int32_t>::max() : Wrap32(trueResult);
  }
  if (trueResult < std::numeric_limits<int32_t>::min()) [[unlikely]] {
    RaiseError(m, kErrorAccOverflow);
    return (m.control.ovm & 1) ? std::numeric_limits<int32_t>::min() : Wrap32(trueResult);
  }
  return static_cast<int32_t>(trueResult);
}

inline int32_t AddToAccumulator(Machine& m, int32_t accumulator, int32_t value) {
  return AccumulatorSum(m, static_cast<int64_t>(accumulator) + value);
}

inline int32_t SubtractFromAccumulator(Machine& m, int32_t accumulator, int32_t value) {
  return AccumulatorSum(m, static_cast<int64_t>(accumulator) - value);
}

inline int32_t SignExtend16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace quarn
