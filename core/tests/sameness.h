// Random machines and the comparison of two engines on them: a program of mostly valid words (every
// handler, addressing mode and refusal comes up, and TBLW writes into the program it runs), a state
// such as the simulator's commands can leave, and a session of calls that stop and continue, answered
// as the simulator answers them and with program memory changed between calls. Shared by the
// sameness test and its fuzz target; `Source` gives the random numbers (`uint32_t Next()`).
#pragma once

#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/machine.h"

namespace quarn::testing {

// A small fast generator for the test; the fuzz target reads its numbers from the input instead.
struct Xorshift {
  uint64_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 32);
  }
};

inline int32_t Plus(int32_t value, uint32_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + count);
}

template <typename Source>
uint32_t Below(Source& source, uint32_t bound) {
  return source.Next() % bound;
}

template <typename Source>
bool OneIn(Source& source, uint32_t chances) {
  return Below(source, chances) == 0;
}

template <typename Source>
int32_t MemoryOperand(Source& source) {
  if (OneIn(source, 2)) {
    // Direct: mostly where the data is, sometimes the top of page 1, beyond the RAM.
    return OneIn(source, 4) ? static_cast<int32_t>(Below(source, 128)) : static_cast<int32_t>(Below(source, 24));
  }
  if (OneIn(source, 12)) return 0x80 | static_cast<int32_t>(Below(source, 128));  // any bits, most refused
  const int32_t steps[] = {0x00, 0x10, 0x20};
  const int32_t arp = OneIn(source, 2) ? 0x08 : static_cast<int32_t>(Below(source, 2));
  return 0x80 | steps[Below(source, 3)] | arp;
}

// An instruction word; `origin` and `size` place the program, so that branches mostly stay in it.
template <typename Source>
int32_t RandomInstruction(Source& source) {
  constexpr int32_t kNoOperand[] = {0x7F80, 0x7F81, 0x7F82, 0x7F88, 0x7F89, 0x7F8A, 0x7F8B,
                                    0x7F8C, 0x7F8D, 0x7F8E, 0x7F8F, 0x7F90, 0x7F9C, 0x7F9D};
  switch (Below(source, 16)) {
    case 0: return static_cast<int32_t>(Below(source, 0x10000));
    case 1:
    case 2:
    case 3: return static_cast<int32_t>(Below(source, 3)) << 12 | static_cast<int32_t>(Below(source, 16)) << 8 |
                   MemoryOperand(source);  // ADD, SUB, LAC with a shift
    case 4: {
      constexpr int32_t kRegisterAndStore[] = {0x3000, 0x3100, 0x3800, 0x3900, 0x5000, 0x5800, 0x5900, 0x5C00};
      return kRegisterAndStore[Below(source, 8)] | MemoryOperand(source);
    }
    case 5: return 0x4000 | static_cast<int32_t>(Below(source, 16)) << 8 | MemoryOperand(source);  // IN, OUT
    case 6:
    case 7:
    case 8: {
      const int32_t field = static_cast<int32_t>(Below(source, 16));
      if (field == 0xE) return 0x6E00 | static_cast<int32_t>(Below(source, 2));  // LDPK
      return 0x6000 | field << 8 | MemoryOperand(source);
    }
    case 9: return (0x7800 + (static_cast<int32_t>(Below(source, 6)) << 8)) | MemoryOperand(source);
    case 10: return 0x7000 | static_cast<int32_t>(Below(source, 2)) << 8 | static_cast<int32_t>(Below(source, 256));
    case 11: return 0x7E00 | static_cast<int32_t>(Below(source, 256));  // LACK
    case 12: return 0x8000 | static_cast<int32_t>(Below(source, 0x2000));  // MPYK
    case 13:
    case 14: return kNoOperand[Below(source, 14)];
    default: return 0xF000 | static_cast<int32_t>(Below(source, 16)) << 8 | static_cast<int32_t>(Below(source, 4));
  }
}

template <typename Source>
int32_t RandomWord16(Source& source) {
  constexpr int32_t kEdges[] = {0, 1, -1, -32768, 32767, 2, 0x100, -2};
  return OneIn(source, 3) ? kEdges[Below(source, 8)] : static_cast<int16_t>(source.Next());
}

struct Placement {
  int32_t origin;
  int32_t size;
};

template <typename Source>
int32_t ProgramAddress(Source& source, const Placement& place) {
  return place.origin + static_cast<int32_t>(Below(source, static_cast<uint32_t>(place.size)));
}

template <typename Source>
void WriteProgram(Source& source, Machine& m, const Placement& place) {
  for (int32_t address = place.origin; address < place.origin + place.size && address < kProgramWords;) {
    const int32_t word = RandomInstruction(source);
    m.program[address++] = static_cast<int16_t>(word);
    if ((word & 0xF000) == 0xF000 && address < kProgramWords) {  // a branch target
      int32_t target = ProgramAddress(source, place);
      if (OneIn(source, 8)) target = address - 1;  // itself
      if (OneIn(source, 16)) {
        constexpr int32_t kFar[] = {4095, 4096, -1, 1535, 1536, 0x7FFF};
        target = kFar[Below(source, 6)];
      }
      m.program[address++] = static_cast<int16_t>(target);
    }
  }
}

template <typename Source>
void RandomBreakpoints(Source& source, Machine& m, const Placement& place) {
  m.breaks.count = OneIn(source, 2) ? 0 : static_cast<int32_t>(1 + Below(source, kBreakpointLimit));
  for (int i = 0; i < m.breaks.count; ++i) {
    Breakpoint& entry = m.breaks.entries[i];
    entry.type = OneIn(source, 16) ? static_cast<int32_t>(Below(source, 8)) : static_cast<int32_t>(1 + Below(source, 5));
    entry.direction = entry.type == kBreakDataRange ? static_cast<int32_t>(1 + Below(source, 3)) : entry.type;
    if (entry.type == kBreakDataPattern || entry.type == kBreakProgramPattern) {
      entry.a = RandomWord16(source);
      entry.b = static_cast<int32_t>(source.Next() & source.Next() & 0xFFFF);  // a few compared bits
    } else if (entry.type == kBreakInstruction || entry.type == kBreakProgramRange) {
      entry.a = ProgramAddress(source, place);
      entry.b = entry.a + static_cast<int32_t>(Below(source, 3)) - 1;
    } else {
      entry.a = static_cast<int32_t>(Below(source, 160));
      entry.b = entry.a + static_cast<int32_t>(Below(source, 4)) - 1;
    }
  }
}

// A whole machine: program, data and the state the commands can set.
template <typename Source>
Machine RandomMachine(Source& source) {
  Machine m;
  PowerUp(m);
  Placement place{static_cast<int32_t>(Below(source, 0x40)), static_cast<int32_t>(4 + Below(source, 40))};
  if (OneIn(source, 8)) place.origin = 1536 - static_cast<int32_t>(Below(source, 16));
  if (OneIn(source, 8)) place.origin = 4096 - static_cast<int32_t>(Below(source, 16));
  WriteProgram(source, m, place);
  for (int address = 0; address < kDataWords; ++address) {
    m.data[address] = static_cast<int16_t>(OneIn(source, 4) ? RandomInstruction(source) : RandomWord16(source));
  }
  const int32_t accumulators[] = {ProgramAddress(source, place), static_cast<int32_t>(Below(source, 64)) - 8,
                                  INT32_MAX, INT32_MIN, static_cast<int32_t>(source.Next()),
                                  RandomWord16(source) * 0x10000};
  m.regs.acc = accumulators[Below(source, 6)];
  for (int32_t& ar : m.regs.ar) {
    const int32_t values[] = {static_cast<int32_t>(Below(source, 24)), 0x1FF, 0x200, 0xFE00,
                              static_cast<int32_t>(Below(source, 0x10000)), 0x80 + static_cast<int32_t>(Below(source, 32))};
    ar = values[Below(source, 6)];
  }
  m.regs.arp = OneIn(source, 16) ? static_cast<int32_t>(Below(source, 4)) : static_cast<int32_t>(Below(source, 2));
  m.regs.dp = static_cast<int32_t>(Below(source, 2));
  m.regs.t = RandomWord16(source);
  m.regs.p = OneIn(source, 2) ? RandomWord16(source) : static_cast<int32_t>(source.Next());
  m.regs.pc = OneIn(source, 16) ? ProgramAddress(source, place) : place.origin;
  for (int32_t& level : m.regs.stack) level = ProgramAddress(source, place);
  m.access.stackDepth = static_cast<int32_t>(Below(source, 5));
  m.access.subcWait = OneIn(source, 8) ? static_cast<int32_t>(Below(source, 3)) : 0;
  m.control.clk = OneIn(source, 8) ? 0x7FFFFFFE - static_cast<int32_t>(Below(source, 8))
                                   : static_cast<int32_t>(Below(source, 1000));
  m.control.intf = OneIn(source, 8) ? 1 : 0;
  m.control.intm = static_cast<int32_t>(Below(source, 2));
  m.control.ovm = static_cast<int32_t>(Below(source, 2));
  m.pins.bio = static_cast<int32_t>(Below(source, 2));
  m.pins.mode = static_cast<int32_t>(Below(source, 2));
  SetOverflow(m, OneIn(source, 4));
  if (OneIn(source, 4)) m.breaks.errorBreakMask = static_cast<int32_t>(Below(source, 256));
  m.trace.on = OneIn(source, 3) ? 1 : 0;
  m.trace.nextSlot = static_cast<int32_t>(1 + Below(source, kTraceSlots));
  if (OneIn(source, 8)) m.trace.count = INT32_MAX - static_cast<int32_t>(Below(source, 4));
  if (OneIn(source, 5)) m.timed = {static_cast<int32_t>(1 + Below(source, 60)), 3,
                                   Plus(m.control.clk, Below(source, 80)), 1};
  RandomBreakpoints(source, m, place);
  if (OneIn(source, 10)) {  // a suspended IN or OUT from the call before
    m.control.stopCode = OneIn(source, 2) ? kStopInputPending : kStopOutputPending;
    m.control.instructionAddress = m.regs.pc;
    m.control.opcode = m.program[m.regs.pc & kProgramLast];
    m.working.nextPc = m.regs.pc + 1;
    m.working.nextArp = m.regs.arp;
    m.working.pageBase = 128 * static_cast<int32_t>(Below(source, 2));
    m.working.pendingStop = OneIn(source, 4) ? kStopDataBreakpoint + 1 : 0;
    m.regs.portValue = RandomWord16(source);
  } else if (OneIn(source, 10)) {
    m.control.stopCode = kStopSubcNegative;
    m.access.stopFlag = kSubcWarning;
  }
  return m;
}

// The key hook of one engine in a session: a key arrives at the given poll of a call (0: never).
struct KeyAt {
  int polls = 0;
  int at = 0;
};

inline bool KeyArrives(void* context) {
  KeyAt& key = *static_cast<KeyAt*>(context);
  return ++key.polls == key.at;
}

// The first field in which two machines differ, or an empty string.
std::string FirstDifference(const Machine& expected, const Machine& actual);

using Engine = int32_t (*)(Machine&, const KeyHook&);

// Runs a session of calls on two copies of `start`, answering each stop the same way for both.
// Returns a description of the first difference after any call, or an empty string.
template <typename Source>
std::string CompareSession(Source& source, const Machine& start, Engine expectedEngine, Engine actualEngine) {
  Machine expected = start;
  Machine actual = start;
  const int calls = static_cast<int>(1 + Below(source, 6));
  for (int call = 0; call < calls; ++call) {
    const int32_t steps = OneIn(source, 4) ? 0 : static_cast<int32_t>(1 + Below(source, 300));
    KeyAt expectedKey{0, steps == 0 ? static_cast<int>(1 + Below(source, 3)) : (OneIn(source, 8) ? 1 : 0)};
    KeyAt actualKey = expectedKey;
    expected.breaks.stepCount = actual.breaks.stepCount = steps;
    const int32_t expectedStop = expectedEngine(expected, KeyHook{KeyArrives, &expectedKey});
    const int32_t actualStop = actualEngine(actual, KeyHook{KeyArrives, &actualKey});
    std::string difference = FirstDifference(expected, actual);
    if (expectedStop != actualStop) difference = "returned stop code " + std::to_string(actualStop) + ", not " +
                                                 std::to_string(expectedStop) + "; " + difference;
    if (!difference.empty()) return "call " + std::to_string(call + 1) + ": " + difference;
    // The answers of the simulator, and what a user might do before the next call.
    const uint32_t choice = source.Next();
    const int32_t word = RandomInstruction(source);
    const int32_t address = static_cast<int32_t>(Below(source, 64));
    for (Machine* m : {&expected, &actual}) {
      switch (m->control.stopCode) {
        case kStopInputPending: m->regs.portValue = static_cast<int16_t>(choice); break;
        case kStopTimedInterrupt:
          m->control.intf = 1;
          m->timed.dueTime = Plus(m->control.clk, 1 + choice % 50);
          break;
        case kStopErrorBreak: m->breaks.errorFlags = 0; break;
        case kStopIllegalOpcode:
        case kStopBadIndirectBits:
        case kStopIncrementAndDecrement:
        case kStopBranchToSelf:
        case kStopProgramAbove4095:
          m->regs.pc = (choice & 1) ? address : (m->regs.pc + 1) & kProgramLast;
          break;
        default: break;
      }
      if (choice % 5 == 0) m->program[address] = static_cast<int16_t>(word);  // a memory command
      if (choice % 7 == 0) m->trace.on ^= 1;
      if (choice % 11 == 0) m->breaks.count = 0;
    }
  }
  return {};
}

}  // namespace quarn::testing
