// The engine: the instruction cycle run fast, with every stop rule of the plain cycle (cycle.cpp)
// kept in its order. RunStepByStep in cycle.cpp is the same cycle without any of this; the sameness
// tests hold the two, and a reference engine, to the same results.
//
// How one instruction flows through it. The accumulator, the clock, ARP, the data page and the
// instruction addresses live in locals (`Hand`) while the cycle runs; the record gets them back
// whenever the run stops or an instruction goes the plain way.
//  1. Start: a countdown of starts (`untilEvent`) runs out where the key is due to be tested (every
//     4096 instructions) or the clock could reach its limit; only then are those two looked at. The
//     word's record beside program memory then picks its handler. A record is made the first time its
//     word is fetched and dropped when the word changes (TBLW at once; any other writer is caught by
//     a comparison before the first fast instruction of a call), so a self-modifying program is
//     decoded afresh.
//  2. The handler runs the instruction on the locals: one per operation and addressing mode, its
//     operands taken from the record. The data-access check is one compare while nothing is watched.
//  3. The end: whatever could stop the run at this end (a check's stop, an error flag, a transfer to
//     itself or out of program memory) has set `raised`; the instruction then takes the full end of
//     the plain cycle on the record. Otherwise it takes the short end: counts its cycle, moves PC on
//     and, in a watched run, makes the fetch check, the trace sample, the step count and the
//     timed-interrupt test in that order. Each handler ends with a jump of its own to the next
//     word's handler, so that each jump is predicted from the instruction before it.
// A call's first instructions, words without a fast handler (see predecode.h), a pending interrupt
// and the SUBC wait go the plain way: the locals go back into the record, cycle.cpp runs one whole
// cycle, and the locals are taken again.
#include "core/engine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "core/access.h"
#include "core/arithmetic.h"
#include "core/cycle.h"
#include "core/execution_counts.h"
#include "core/instructions.h"
#include "core/predecode.h"

namespace quarn {

namespace {

// What the fast cycle keeps in registers. Between two instructions `here` is the address of the one
// about to run and `before` that of the one before it; `nextArp` is the ARP an indirect operand chose.
struct Hand {
  int64_t here;
  int64_t before;
  int32_t acc;
  int32_t clk;
  int32_t arp;
  int32_t nextArp;
  int32_t page;  // DP * 128
  // Set by the instruction that may stop the run at its end: a check's stop, an error flag, a
  // transfer to itself or out of program memory. It then takes the full end.
  bool raised;
};

// From the record after a plain cycle: that instruction is the one before the next.
Hand Take(const Machine& m) {
  return {m.regs.pc, m.control.instructionAddress, m.regs.acc, m.control.clk, m.regs.arp, m.regs.arp,
          PageBase(m), false};
}

// Gives the locals back to the record after the instruction at `here` ran fast; `pc` is where the
// run goes on. The opcode is that instruction's word: fast handlers never write program memory.
[[gnu::always_inline]] inline void Give(Machine& m, const Hand& h, int64_t pc) {
  m.regs.pc = static_cast<int32_t>(pc);
  m.regs.acc = h.acc;
  m.control.clk = h.clk;
  m.regs.arp = h.arp;
  m.control.instructionAddress = static_cast<int32_t>(h.here);
  m.control.previousInstructionAddress = static_cast<int32_t>(h.before);
  m.control.opcode = m.program[h.here];
}

[[gnu::always_inline]] inline int32_t AddWrapped(int32_t value, int32_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(count));
}

// How many starts from now the fast cycle may make before it must look at the key countdown and the
// clock again: at the key test, and before the clock could reach its limit, a fast instruction
// counting two cycles at most.
inline int FastStarts(const Machine& m, int untilKeyPoll, int32_t clk) {
  int64_t starts = (static_cast<int64_t>(kClockLimit) - 1 - clk) / 2 + 1;
  // Each start may take a trace sample, and the count must not pass its limit unnoticed.
  if (m.trace.on) starts = std::min<int64_t>(starts, static_cast<int64_t>(INT32_MAX) - m.trace.count);
  return starts < untilKeyPoll ? static_cast<int>(starts) : untilKeyPoll;
}

// The plain cycle takes over while SUBC's wait runs down (only it counts the wait) and while an
// interrupt is pending (only it accepts one); both are rare and short.
// A trace count at its limit stays there, which only the plain cycle minds.
bool NeedsPlainCycle(const Machine& m) {
  return m.access.subcWait > 0 || (m.control.intf & 1) != 0 || (m.trace.on && m.trace.count >= INT32_MAX);
}

// The data-access check in the fast cycle: one compare while nothing is watched; in a watched run the
// breakpoint index, which is always built for one. The access record is written only when the check
// stops the run.
template <bool kWatched>
[[gnu::always_inline]] inline void CheckData(Machine& m, Hand& h, int32_t address, int32_t kind, int32_t value,
                                             bool isMar = false) {
  if (address > kDataRamLast && !isMar) [[unlikely]] {
    CheckDataAccess(m, address, kind, value, isMar);
    h.raised = true;
    return;
  }
  if constexpr (kWatched) {
    const BreakpointIndex& index = m.breaks.index;
    const uint32_t ranges = kind == kAccessWrite ? index.dataWriteEntries[address] : index.dataReadEntries[address];
    if (ranges != 0 || (index.dataPatternEntries != 0 &&
                        (index.patternsByHighByte[(value >> 8) & 0xFF] & index.patternsByLowByte[value & 0xFF]) != 0))
        [[unlikely]] {
      CheckDataAccess(m, address, kind, value, isMar);
      h.raised = true;
    }
  }
}

// ACC + V and ACC - V, noting an overflow.
[[gnu::always_inline]] inline int32_t Sum(Machine& m, Hand& h, int32_t value) {
  int32_t sum = 0;
  if (__builtin_add_overflow(h.acc, value, &sum)) [[unlikely]] {
    h.raised = true;
    return AccumulatorOverflow(m, sum, value > 0);
  }
  return sum;
}

[[gnu::always_inline]] inline int32_t Difference(Machine& m, Hand& h, int32_t value) {
  int32_t difference = 0;
  if (__builtin_sub_overflow(h.acc, value, &difference)) [[unlikely]] {
    h.raised = true;
    return AccumulatorOverflow(m, difference, value < 0);
  }
  return difference;
}

// The operand address of a memory form. Indirect addressing steps the selected AR's 9-bit counter,
// whose carry and borrow set the AR error flags; the ARP it selects takes effect at the end.
template <bool kIndirect>
[[gnu::always_inline]] inline int32_t OperandAddress(Machine& m, Hand& h, const DecodedWord& d) {
  if constexpr (!kIndirect) {
    return h.page + d.value;
  } else {
    h.nextArp = (h.arp & d.keepArp) | d.newArp;
    int32_t& auxiliary = m.regs.ar[h.arp & 1];
    const int32_t address = auxiliary & 0xFF;
    if (d.step != 0) {
      const int32_t counter = (auxiliary & 0x1FF) + d.step;
      if (static_cast<uint32_t>(counter) > 0x1FF) [[unlikely]] {
        RaiseError(m, counter < 0 ? kErrorArUnderflow : kErrorArOverflow);
        h.raised = true;
      }
      auxiliary = (auxiliary & 0xFE00) | (counter & 0x1FF);
    }
    return address;
  }
}

template <bool kWatched, bool kIndirect>
[[gnu::always_inline]] inline int32_t ReadWord(Machine& m, Hand& h, const DecodedWord& d, int32_t& address) {
  address = OperandAddress<kIndirect>(m, h, d);
  const int32_t word = m.data[address];
  CheckData<kWatched>(m, h, address, kAccessRead, word);
  return word;
}

template <bool kWatched, bool kIndirect>
[[gnu::always_inline]] inline void WriteWord(Machine& m, Hand& h, const DecodedWord& d, int32_t value) {
  const int32_t address = OperandAddress<kIndirect>(m, h, d);
  const int32_t word = SignExtend16(value);
  CheckData<kWatched>(m, h, address, kAccessWrite, word);
  m.data[address] = static_cast<int16_t>(word);
}

// DMOV's and LTD's second access; the word after the last of the 256 goes nowhere.
template <bool kWatched>
[[gnu::always_inline]] inline void MoveOn(Machine& m, Hand& h, int32_t address, int32_t word) {
  CheckData<kWatched>(m, h, address + 1, kAccessWrite, word);
  if (address + 1 < kDataWords) m.data[address + 1] = static_cast<int16_t>(word);
}

[[gnu::always_inline]] inline int32_t Multiply(Machine& m, Hand& h, int32_t t, int32_t word) {
  if (t == -32768 && word == -32768) [[unlikely]] {
    RaiseError(m, kErrorMpy8000);
    h.raised = true;
    return instructions::kMpy8000Product;
  }
  return instructions::Product(t, word);
}

// The fetch check of a watched run, for the instruction at `address` or its second word.
[[gnu::always_inline]] inline int32_t CheckWatchedFetch(Machine& m, int32_t address, int32_t instructionAddress) {
  if (address > kChipRomLast || m.breaks.index.firstInstruction[instructionAddress] != 0) [[unlikely]] {
    return CheckFetch(m, address, instructionAddress);
  }
  return 0;
}

// The trace ring's sample, as RecordTraceSample takes it. The fast cycle starts only after a plain
// instruction, whose sample has put the next slot in range; it stays there. The count has room: the
// fast cycle stops short of the count's limit (see FastStarts).
static_assert(offsetof(TraceSample, ar1) == offsetof(TraceSample, ar0) + sizeof(int32_t));
static_assert((kTraceSlots & (kTraceSlots - 1)) == 0, "the next slot wraps by a mask");

[[gnu::always_inline]] inline void TakeTraceSample(Machine& m, int32_t address, int32_t acc) {
  Trace& trace = m.trace;
  const int32_t slot = trace.nextSlot;
  TraceSample& sample = trace.samples[slot - 1];
  sample.pc = address;
  sample.acc = acc;
  std::memcpy(&sample.ar0, m.regs.ar.data(), 2 * sizeof(int32_t));
  trace.nextSlot = (slot & (kTraceSlots - 1)) + 1;
  trace.count += 1;
}

// The short end of a watched run: the fetch check, the trace sample, ARP and the clock, the step
// count and the timed interrupt, in the order of the full end. Returns the stop code, or 0.
[[gnu::always_inline]] inline int32_t WatchedEnd(Machine& m, Hand& h, bool multiply, bool counted) {
  const int32_t here = static_cast<int32_t>(h.here);
  const int32_t fetchStop = CheckWatchedFetch(m, here, here);
  if (m.trace.on) TakeTraceSample(m, here, h.acc);
  h.arp = h.nextArp;
  h.clk = AddWrapped(h.clk, 1);
  if (fetchStop != 0) [[unlikely]] return fetchStop;
  if (!counted) return 0;
  if (m.breaks.stepCount > 0) {
    m.breaks.stepCount -= 1;
    if (m.breaks.stepCount == 0) {
      if (multiply) {
        m.breaks.stepCount = 1;
      } else {
        return m.control.stopCode =
                   m.timed.active != 0 && h.clk >= m.timed.dueTime ? kStopTimedInterrupt : kStopStepsExpired;
      }
    }
  }
  if (m.timed.active != 0 && h.clk >= m.timed.dueTime) return m.control.stopCode = kStopTimedInterrupt;
  return 0;
}

inline constexpr int kPlainStarts = 64;

// What the fast cycle needs before its first instruction of a call: the records of every word that
// changed since the last call dropped and, when watched, the breakpoint index even of an empty table,
// which it consults for every access.
template <bool kWatched>
void PrepareFastCycle(Machine& m) {
  SynchroniseDecoded(m);
  if (kWatched && m.breaks.count <= 0) IndexBreakpoints(m);
}

// kCounted adds the counts of each instruction at its end; `counts` is null without it.
template <bool kWatched, bool kCounted>
int32_t Cycle(Machine& m, const KeyHook& key, ExecutionCounts* counts) {
  // In the order of Handler.
  static void* const kHandlers[] = {
      &&Decode, &&Plain,
      &&ADD, &&ADD_I, &&SUB, &&SUB_I, &&LAC, &&LAC_I, &&ADDH, &&ADDH_I, &&ADDS, &&ADDS_I,
      &&SUBH, &&SUBH_I, &&SUBS, &&SUBS_I, &&ZALH, &&ZALH_I, &&ZALS, &&ZALS_I, &&LT, &&LT_I,
      &&LTA, &&LTA_I, &&LTD, &&LTD_I, &&MPY, &&MPY_I, &&LAR, &&LAR_I, &&LDP, &&LDP_I,
      &&AND, &&AND_I, &&OR, &&OR_I, &&XOR, &&XOR_I, &&DMOV, &&DMOV_I, &&SACL, &&SACL_I,
      &&SACH, &&SACH_I, &&SAR, &&SAR_I, &&MAR, &&MAR_I,
      &&LACK, &&LARK, &&LDPK, &&MPYK, &&ZAC, &&PAC, &&APAC, &&SPAC, &&ABS, &&NOP,
      &&DINT, &&EINT, &&ROVM, &&SOVM,
      &&B, &&BANZ, &&BNZ, &&BZ, &&BGZ, &&BGEZ, &&BLZ, &&BLEZ, &&BIOZ};
  static_assert(std::size(kHandlers) == kHandlerCount, "a handler for every Handler");

  // The key is tested at the start where this countdown of starts runs out, as the plain cycle
  // counts it. The fast handlers count down `untilEvent` alone and settle with it only when it runs
  // out, which is also as far ahead as the clock is sure to stay below its limit.
  int untilKeyPoll = 1;
  int granted = 0;
  int untilEvent = 0;
  // The step count and the timed interrupt are rarely set in a watched run; neither is set by it.
  const bool counted = m.breaks.stepCount > 0 || m.timed.active != 0;
  Hand h{};
  // A call begins with plain cycles: most short calls (single steps, the instructions between two
  // port words) end before the fast cycle would have repaid the look at program memory it needs.
  int plainStarts = kPlainStarts;
  int64_t fullNextPc = 0;  // the next PC of an instruction that takes the full end
  int32_t fullStartClock = 0;  // the clock before an instruction that takes the full end
  RunningTotals totals;        // counted runs only
  int64_t pendingPc = 0;   // the next PC while the key is tested

#define QUARN_RECORD() (m.decoded.records[h.here])

// The end of a fast instruction and the start of the next, with its next PC, extra cycles and forms.
// Each handler has its own copy, so that each dispatch jump is predicted from the instruction before.
#define QUARN_END(nextPc, extraCycles, indirect, multiply)                       \
  do {                                                                         \
    const int64_t endNextPc = (nextPc);                                        \
    h.clk = AddWrapped(h.clk, (extraCycles));                                  \
    if (!(indirect)) h.nextArp = h.arp;                                        \
    if (h.raised) [[unlikely]] {                                               \
      fullNextPc = endNextPc;                                                  \
      if constexpr (kCounted) fullStartClock = h.clk - (extraCycles);          \
      goto full_end;                                                           \
    }                                                                          \
    if constexpr (kCounted) CountInstruction(*counts, totals, h.here, 1 + (extraCycles)); \
    if constexpr (kWatched) {                                                  \
      if (const int32_t code = WatchedEnd(m, h, (multiply), counted)) {                 \
        Give(m, h, endNextPc);                                                 \
        if constexpr (kCounted) AddTotals(*counts, totals);                    \
        return code;                                                           \
      }                                                                        \
    } else {                                                                   \
      h.arp = h.nextArp;                                                       \
      h.clk = AddWrapped(h.clk, 1);                                            \
    }                                                                          \
    if (--untilEvent == 0) [[unlikely]] {                                      \
      pendingPc = endNextPc;                                                   \
      goto event_after_fast;                                                   \
    }                                                                          \
    h.before = h.here;                                                         \
    h.here = endNextPc;                                                        \
    goto* kHandlers[QUARN_RECORD().handler];                                   \
  } while (false)

// A memory form: the direct handler, then the indirect one, with the same body. `word` is the
// operand read, `address` its address.
#define QUARN_READING(name, body, multiply)                                  \
  name: {                                                                    \
    h.raised = false;                                                        \
    int32_t address = 0;                                                     \
    const int32_t word = ReadWord<kWatched, false>(m, h, QUARN_RECORD(), address);     \
    (void)address;                                                           \
    body;                                                                    \
    QUARN_END(h.here + 1, 0, false, multiply);                               \
  }                                                                          \
  name##_I: {                                                                \
    h.raised = false;                                                        \
    int32_t address = 0;                                                     \
    const int32_t word = ReadWord<kWatched, true>(m, h, QUARN_RECORD(), address);      \
    (void)address;                                                           \
    body;                                                                    \
    QUARN_END(h.here + 1, 0, true, multiply);                                \
  }
#define QUARN_WRITING(name, value)                        \
  name: {                                                 \
    h.raised = false;                                     \
    const int32_t before = (value);                       \
    WriteWord<kWatched, false>(m, h, QUARN_RECORD(), before);       \
    QUARN_END(h.here + 1, 0, false, false);               \
  }                                                       \
  name##_I: {                                             \
    h.raised = false;                                     \
    const int32_t before = (value);                       \
    WriteWord<kWatched, true>(m, h, QUARN_RECORD(), before);        \
    QUARN_END(h.here + 1, 0, true, false);                \
  }
#define QUARN_SIMPLE(name, body, multiply)       \
  name: {                                        \
    h.raised = false;                            \
    body;                                        \
    QUARN_END(h.here + 1, 0, false, multiply);   \
  }
// A two-word branch: its extra cycle, then, when taken, the fetch check of the second word and the
// target the record keeps. A target outside program memory or at the branch itself is for the full
// end. Branches in the last two words are never fast.
#define QUARN_BRANCH(name, taken, sideEffect)                                                  \
  name: {                                                                                      \
    h.raised = false;                                                                          \
    int64_t next = h.here + 2;                                                                 \
    const bool branchTaken = (taken);                                                          \
    if (branchTaken) {                                                                         \
      if constexpr (kWatched) {                                                                \
        const int32_t here = static_cast<int32_t>(h.here);                                     \
        if (const int32_t code = CheckWatchedFetch(m, here + 1, here)) {                       \
          m.working.pendingStop = code;                                                        \
          h.raised = true;                                                                     \
        }                                                                                      \
      }                                                                                        \
      next = QUARN_RECORD().value;                                                             \
      if (static_cast<uint64_t>(next) > kProgramLast || next == h.here) h.raised = true;        \
    }                                                                                          \
    sideEffect;                                                                                \
    if constexpr (kCounted) {                                                                  \
      if (branchTaken && !h.raised) CountBranchTaken(*counts, h.here);                        \
    }                                                                                          \
    QUARN_END(next, 1, false, false);                                                          \
  }

  goto plain;

  QUARN_READING(ADD, h.acc = Sum(m, h, ShiftLeft(word, QUARN_RECORD().shift)), false)
  QUARN_READING(SUB, h.acc = Difference(m, h, ShiftLeft(word, QUARN_RECORD().shift)), false)
  QUARN_READING(LAC, h.acc = ShiftLeft(word, QUARN_RECORD().shift), false)
  QUARN_READING(ADDH, h.acc = Sum(m, h, ShiftLeft(word, 16)), false)
  QUARN_READING(ADDS, h.acc = Sum(m, h, word & 0xFFFF), false)
  QUARN_READING(SUBH, h.acc = Difference(m, h, ShiftLeft(word, 16)), false)
  QUARN_READING(SUBS, h.acc = Difference(m, h, word & 0xFFFF), false)
  QUARN_READING(ZALH, h.acc = ShiftLeft(word, 16), false)
  QUARN_READING(ZALS, h.acc = word & 0xFFFF, false)
  QUARN_READING(LT, m.regs.t = word, false)
  QUARN_READING(LTA, m.regs.t = word; h.acc = Sum(m, h, m.regs.p), false)
  QUARN_READING(LTD, m.regs.t = word; h.acc = Sum(m, h, m.regs.p);
                MoveOn<kWatched>(m, h, address, word), false)
  QUARN_READING(MPY, m.regs.p = Multiply(m, h, m.regs.t, word), true)
  QUARN_READING(LAR, m.regs.ar[QUARN_RECORD().shift] = word & 0xFFFF, false)
  QUARN_READING(LDP, m.regs.dp = word & 1; h.page = m.regs.dp * 128, false)
  QUARN_READING(AND, h.acc = h.acc & word & 0xFFFF, false)
  QUARN_READING(OR, h.acc |= word & 0xFFFF, false)
  QUARN_READING(XOR, h.acc = (h.acc & ~0xFFFF) | ((h.acc ^ word) & 0xFFFF), false)
  QUARN_READING(DMOV, MoveOn<kWatched>(m, h, address, word), false)
  QUARN_WRITING(SACL, h.acc)
  QUARN_WRITING(SACH, static_cast<int32_t>(static_cast<uint32_t>(ShiftLeft(h.acc, QUARN_RECORD().shift)) >> 16))
  // SAR writes the register as it was before its own indirect update.
  QUARN_WRITING(SAR, m.regs.ar[QUARN_RECORD().shift])

  // MAR forms its address (and steps the AR) but touches no memory; breakpoints see a read.
MAR: {
  h.raised = false;
  const int32_t address = OperandAddress<false>(m, h, QUARN_RECORD());
  CheckData<kWatched>(m, h, address, kAccessRead, m.data[address], true);
  QUARN_END(h.here + 1, 0, false, false);
}
MAR_I: {
  h.raised = false;
  const int32_t address = OperandAddress<true>(m, h, QUARN_RECORD());
  CheckData<kWatched>(m, h, address, kAccessRead, m.data[address], true);
  QUARN_END(h.here + 1, 0, true, false);
}

  QUARN_SIMPLE(LACK, h.acc = QUARN_RECORD().value, false)
  QUARN_SIMPLE(LARK, m.regs.ar[QUARN_RECORD().shift] = QUARN_RECORD().value, false)
  QUARN_SIMPLE(LDPK, m.regs.dp = QUARN_RECORD().value; h.page = m.regs.dp * 128, false)
  QUARN_SIMPLE(MPYK, m.regs.p = instructions::Product(m.regs.t, QUARN_RECORD().value), true)
  QUARN_SIMPLE(ZAC, h.acc = 0, false)
  QUARN_SIMPLE(PAC, h.acc = m.regs.p, false)
  QUARN_SIMPLE(APAC, h.acc = Sum(m, h, m.regs.p), false)
  QUARN_SIMPLE(SPAC, h.acc = Difference(m, h, m.regs.p), false)
  QUARN_SIMPLE(ABS,
               if (h.acc == INT32_MIN) [[unlikely]] {
                 if (m.control.ovm & 1) {
                   h.acc = INT32_MAX;
                 } else {
                   RaiseError(m, kErrorAccOverflow);
                   h.raised = true;
                 }
               } else if (h.acc < 0) { h.acc = -h.acc; },
               false)
  QUARN_SIMPLE(NOP, (void)0, false)
  QUARN_SIMPLE(DINT, m.control.intm = 1, false)
  QUARN_SIMPLE(EINT, m.control.intm = 0, false)
  QUARN_SIMPLE(ROVM, m.control.ovm = 0, false)
  QUARN_SIMPLE(SOVM, m.control.ovm = 1, false)

  QUARN_BRANCH(B, true, (void)0)
  QUARN_BRANCH(BNZ, h.acc != 0, (void)0)
  QUARN_BRANCH(BZ, h.acc == 0, (void)0)
  QUARN_BRANCH(BGZ, h.acc > 0, (void)0)
  QUARN_BRANCH(BGEZ, h.acc >= 0, (void)0)
  QUARN_BRANCH(BLZ, h.acc < 0, (void)0)
  QUARN_BRANCH(BLEZ, h.acc <= 0, (void)0)
  QUARN_BRANCH(BIOZ, (m.pins.bio & 1) == 0, (void)0)
  // BANZ steps its counter whether or not it branches.
  QUARN_BRANCH(BANZ, (m.regs.ar[h.arp & 1] & 0x1FF) != 0, {
    int32_t& auxiliary = m.regs.ar[h.arp & 1];
    auxiliary = (auxiliary & 0xFE00) | ((auxiliary - 1) & 0x1FF);
  })

Decode:
  DecodeAt(m, static_cast<int32_t>(h.here));
  goto* kHandlers[QUARN_RECORD().handler];

Plain:
  if constexpr (kCounted) AddTotals(*counts, totals);
  // This start was counted already; the plain cycle counts it again.
  untilKeyPoll -= granted - untilEvent - 1;
  m.regs.pc = static_cast<int32_t>(h.here);
  m.regs.acc = h.acc;
  m.control.clk = h.clk;
  m.regs.arp = h.arp;
  m.control.instructionAddress = static_cast<int32_t>(h.before);
  goto plain;

full_end:
  if constexpr (kCounted) AddTotals(*counts, totals);
  untilKeyPoll -= granted - untilEvent;
  Give(m, h, h.here);
  m.working.nextPc = static_cast<int32_t>(fullNextPc);
  m.working.nextArp = h.nextArp;
  if constexpr (kCounted) {
    const bool goesOn = EndOfInstruction(m);
    CountPlainStep(*counts, m, fullStartClock);
    if (!goesOn) return m.control.stopCode;
  } else {
    if (!EndOfInstruction(m)) return m.control.stopCode;
  }
  ClearPendingStop(m);
  goto start_after_plain;

plain:
  if constexpr (kCounted) {
    if (!CountedPlainInstruction(m, key, untilKeyPoll, *counts)) return m.control.stopCode;
  } else {
    if (!PlainInstruction(m, key, untilKeyPoll)) return m.control.stopCode;
  }

start_after_plain:
  if (NeedsPlainCycle(m) || static_cast<uint32_t>(m.regs.pc) > kProgramLast) goto plain;
  if (plainStarts > 0) [[unlikely]] {
    if (--plainStarts > 0) goto plain;
    PrepareFastCycle<kWatched>(m);
  }
  if (--untilKeyPoll == 0 && KeyStops(m, key, untilKeyPoll)) return m.control.stopCode;
  h = Take(m);
  if (h.clk >= kClockLimit) h.clk = 0;
  granted = untilEvent = FastStarts(m, untilKeyPoll, h.clk);
  goto* kHandlers[QUARN_RECORD().handler];

event_after_fast:
  untilKeyPoll -= granted;
  if (untilKeyPoll == 0 && KeyStops(m, key, untilKeyPoll)) {
    Give(m, h, pendingPc);
    if constexpr (kCounted) AddTotals(*counts, totals);
    return m.control.stopCode;
  }
  if (h.clk >= kClockLimit) h.clk = 0;
  h.before = h.here;
  h.here = pendingPc;
  if (m.trace.on && m.trace.count >= INT32_MAX) [[unlikely]] {
    granted = untilEvent = 0;
    goto Plain;
  }
  granted = untilEvent = FastStarts(m, untilKeyPoll, h.clk);
  goto* kHandlers[QUARN_RECORD().handler];

#undef QUARN_BRANCH
#undef QUARN_SIMPLE
#undef QUARN_WRITING
#undef QUARN_READING
#undef QUARN_END
#undef QUARN_RECORD
}

}  // namespace

namespace {

// The stop code of a call, with `counts` counting it when given.
int32_t RunCounting(Machine& m, const KeyHook& key, ExecutionCounts* counts) {
  PrepareChecks(m);
  if (!(counts != nullptr ? CountedBeginRun(m, *counts) : BeginRun(m))) return m.control.stopCode;
  // The breakpoints, trace, step count, timed interrupt and the error-break mask change only between
  // calls. When none of them is set, the short end of instruction leaves their tests out.
  const bool quiet = m.breaks.count <= 0 && !m.trace.on && m.breaks.stepCount <= 0 && !m.timed.active &&
                     (m.breaks.errorBreakMask & kErrorProgramAbove1535) == 0;
  if (counts != nullptr) return quiet ? Cycle<false, true>(m, key, counts) : Cycle<true, true>(m, key, counts);
  return quiet ? Cycle<false, false>(m, key, nullptr) : Cycle<true, false>(m, key, nullptr);
}

}  // namespace

int32_t Run(Machine& m, const KeyHook& key) { return RunCounting(m, key, nullptr); }

int32_t Run(Machine& m, const KeyHook& key, ExecutionCounts& counts) { return RunCounting(m, key, &counts); }

}  // namespace quarn
