// The instruction cycle: interrupt acceptance, the key test, the fetch, the dispatch by operation and
// the end of instruction, whose order decides which stop wins when several apply. A run that nothing
// watches (no breakpoint, trace, step count, timed interrupt or pending interrupt) takes a quiet
// cycle whose end of instruction tests one flag, raised by whatever could stop the run there.
#include "simulator/core/engine.h"

#include <limits>

#include "simulator/core/access.h"
#include "simulator/core/arithmetic.h"
#include "simulator/core/control.h"
#include "simulator/core/decode.h"
#include "simulator/core/instructions.h"

namespace quarn {

namespace {

constexpr int32_t kClockLimit = 0x7FFFFFFE;

// The trace ring's sample of an instruction, taken at its end while PC still names it.
void RecordTraceSample(Machine& m) {
  Trace& trace = m.trace;
  if (trace.nextSlot < 1 || trace.nextSlot > kTraceSlots) trace.nextSlot = 1;
  trace.samples[trace.nextSlot - 1] = {m.control.instructionAddress, m.regs.acc, m.regs.ar[0], m.regs.ar[1]};
  trace.nextSlot = trace.nextSlot == kTraceSlots ? 1 : trace.nextSlot + 1;
  if (trace.count < std::numeric_limits<int32_t>::max()) trace.count += 1;
}

// A multiply's product is meant for the very next instruction, so a step count never separates them.
bool IsMultiply(int32_t opcode) {
  const Operation operation = DecodeOperation(opcode);
  return operation == Operation::kMPY || operation == Operation::kMPYK;
}

// The end of a completed instruction. Returns false when the run stops here, with the stop code set.
// The order of the tests is the order in which competing stops win.
bool EndOfInstruction(Machine& m) {
  m.access.stopFlag = 0;
  const int32_t here = m.control.instructionAddress;
  if (m.working.nextPc == here) {
    m.control.stopCode = kStopBranchToSelf;
    return false;
  }
  CheckFetch(m, here);
  if (m.trace.on) RecordTraceSample(m);
  m.regs.pc = m.working.nextPc;
  m.regs.arp = m.working.nextArp;
  AddCycles(m, 1);
  if (m.access.subcWait > 0) m.access.subcWait -= 1;
  if (m.access.stopFlag != 0) return false;
  if (m.control.stopCode == kStopSubcNegative) m.access.stopFlag = kSubcWarning;
  if (m.working.pendingStop != 0) {
    m.control.stopCode = m.working.pendingStop;
    return false;
  }
  if (m.breaks.errorFlags & m.breaks.errorBreakMask) {
    m.control.stopCode = kStopErrorBreak;
    return false;
  }
  if (m.breaks.stepCount > 0) {
    m.breaks.stepCount -= 1;
    if (m.breaks.stepCount == 0) {
      if (IsMultiply(m.control.opcode)) {
        m.breaks.stepCount = 1;
      } else {
        m.control.stopCode = TimedInterruptDue(m) ? kStopTimedInterrupt : kStopStepsExpired;
        if (m.access.stopFlag == kSubcWarning) m.control.stopCode = kStopSubcNegative;
        return false;
      }
    }
  }
  if (TimedInterruptDue(m)) {
    m.control.stopCode = kStopTimedInterrupt;
    return false;
  }
  return m.access.stopFlag != kSubcWarning;
}

// What the cycle keeps in registers from one instruction to the next. The record always holds the
// same values as well; keeping them here spares the hot loop a round trip through memory on every
// dependency from one instruction to the next.
struct Cursor {
  int32_t pc;
  int32_t here;    // instruction address of the last instruction fetched
  int32_t opcode;  // its word
  int32_t clk;     // the clock; the quiet end counts every instruction, each count waiting on the last
};

Cursor CursorOf(const Machine& m) {
  return {m.regs.pc, m.control.instructionAddress, m.control.opcode, m.control.clk};
}

// The end of instruction when nothing can stop the run there: no breakpoint, trace, step count or
// timed interrupt in this call (`quiet`), and none of the stops that an instruction itself can bring
// (the caller has found the attention flag down). The stop flag needs no clearing here: every check
// that sets it also notes a pending stop.
[[gnu::always_inline]] inline void QuietEndOfInstruction(Machine& m, Cursor& cursor, int32_t nextPc, int32_t clk) {
  m.regs.pc = cursor.pc = nextPc;
  m.regs.arp = m.working.nextArp;
  // The cycle and the clock limit of the next start in one go, the count in hand.
  const int32_t counted = Wrap32(static_cast<int64_t>(clk) + 1);
  m.control.clk = cursor.clk = counted >= kClockLimit ? 0 : counted;
}

// The end of instruction of a watched run when the instruction raised no attention: no pending
// stop, error flag, SUBC or wait, or transfer to itself. Only the watches themselves can stop it
// here, in the order of the full end of instruction. Returns false when the run stops here.
[[gnu::always_inline]] inline bool WatchedEndOfInstruction(Machine& m, Cursor& cursor, int32_t nextPc) {
  const int32_t fetchStop = CheckFetch(m, cursor.here);
  if (m.trace.on) RecordTraceSample(m);
  m.regs.pc = cursor.pc = nextPc;
  m.regs.arp = m.working.nextArp;
  AddCycles(m, 1);
  if (fetchStop != 0) return false;
  if (m.breaks.stepCount > 0) {
    m.breaks.stepCount -= 1;
    if (m.breaks.stepCount == 0) {
      if (IsMultiply(cursor.opcode)) {
        m.breaks.stepCount = 1;
      } else {
        m.control.stopCode = TimedInterruptDue(m) ? kStopTimedInterrupt : kStopStepsExpired;
        return false;
      }
    }
  }
  if (TimedInterruptDue(m)) {
    m.control.stopCode = kStopTimedInterrupt;
    return false;
  }
  return true;
}

// The pending stop belongs to one instruction; it is cleared after every full end of instruction
// rather than at every start, since only the full end can have acted on one. While the SUBC wait
// runs down, the short end must not be taken: it does not count the wait.
void ClearAttention(Machine& m) {
  m.working.pendingStop = 0;
  m.working.attention = m.access.subcWait > 0;
}

// Finishes the IN or OUT that the last call handed over, as far as its end of instruction.
bool ResumeSuspended(Machine& m) {
  if (m.control.stopCode == kStopInputPending && !control::FinishIN(m)) return false;
  return EndOfInstruction(m);
}

// Steps 1, 2 and 4 of the cycle: interrupt acceptance, the key test and the fetch. Returns false when
// the run stops before the instruction. Without a pending interrupt at the start of a call there can
// be none during it (only the caller raises INTF), so the quiet cycle leaves that test out. Step 3,
// the clock limit, is tested where the count was last changed (see FinishInstruction).
template <bool kQuiet>
[[gnu::always_inline]] inline bool StartInstruction(Machine& m, const KeyHook& key, int& untilKeyPoll,
                                                    Cursor& cursor) {
  if (!kQuiet && (m.control.intf & ~m.control.intm & 1) && !control::InterruptHeldOffBy(cursor.opcode)) {
    control::AcceptInterrupt(m);
    cursor.pc = m.regs.pc;
  }
  if (--untilKeyPoll == 0) [[unlikely]] {
    untilKeyPoll = kKeyPollInterval;
    if (key.pressed != nullptr && key.pressed(key.context)) m.keyFlag = 1;
    if (m.keyFlag) {
      m.keyFlag = 0;
      m.control.stopCode = kStopKeyPressed;
      return false;
    }
  }
  const int32_t pc = cursor.pc;
  if (static_cast<uint32_t>(pc) > static_cast<uint32_t>(kProgramLast)) [[unlikely]] {
    m.control.stopCode = kStopProgramAbove4095;
    return false;
  }
  const int32_t opcode = m.program[pc];
  m.control.opcode = cursor.opcode = opcode;
  m.control.previousInstructionAddress = cursor.here;
  m.control.instructionAddress = cursor.here = pc;
  return true;
}

// Step 3 of the cycle. Nothing between the end of one instruction and the start of the next changes
// the clock, so it is tested at the end of each instruction and once as a call begins.
[[gnu::always_inline]] inline void KeepClockInRange(Machine& m) {
  if (m.control.clk >= kClockLimit) [[unlikely]] m.control.clk = 0;
}

// The end of instruction, short or full; false when the run stops here. Only the instructions that
// transfer control (`kTransfers`) set the next PC; for every other one it is the word after it, which
// the short ends take in hand and the full end finds in the record. Likewise only those that take extra
// cycles (`kClocked`, which every transfer does) change the clock the quiet end has in hand.
template <bool kQuiet, bool kTransfers, bool kClocked>
[[gnu::always_inline]] inline bool FinishInstruction(Machine& m, Cursor& cursor) {
  if (kQuiet && m.working.attention == 0) [[likely]] {
    QuietEndOfInstruction(m, cursor, kTransfers ? m.working.nextPc : cursor.here + 1,
                          kClocked ? m.control.clk : cursor.clk);
    return true;
  }
  if (!kQuiet && m.working.attention == 0) [[likely]] {
    if (!WatchedEndOfInstruction(m, cursor, kTransfers ? m.working.nextPc : cursor.here + 1)) return false;
    KeepClockInRange(m);
    return true;
  }
  if (!kTransfers) m.working.nextPc = cursor.here + 1;
  if (!EndOfInstruction(m)) return false;
  ClearAttention(m);
  KeepClockInRange(m);
  cursor = CursorOf(m);
  return true;
}

// The cycle. Each instruction's body jumps straight to the next one's through a jump of its own, so
// that every jump is predicted from the instruction before it; one shared jump is mispredicted on
// most instructions of a loop that uses an instruction twice, as every multiply-accumulate does. A
// quiet cycle (nothing watched, see Run) takes the short end of instruction wherever it applies.
template <bool kQuiet>
int32_t Cycle(Machine& m, const KeyHook& key) {
  int untilKeyPoll = 1;
  KeepClockInRange(m);
  Cursor cursor = CursorOf(m);

  // In the order of Operation.
  static void* const kBodies[kOperationCount] = {
      &&ILLEGAL,
      &&ADD,
      &&SUB,
      &&LAC,
      &&SAR,
      &&LAR,
      &&IN,
      &&OUT,
      &&SACL,
      &&SACH,
      &&ADDH,
      &&ADDS,
      &&SUBH,
      &&SUBS,
      &&SUBC,
      &&ZALH,
      &&ZALS,
      &&TBLR,
      &&MAR,
      &&DMOV,
      &&LT,
      &&LTD,
      &&LTA,
      &&MPY,
      &&LDPK,
      &&LDP,
      &&LARK,
      &&XOR,
      &&AND,
      &&OR,
      &&LST,
      &&SST,
      &&TBLW,
      &&LACK,
      &&NOP,
      &&DINT,
      &&EINT,
      &&ABS,
      &&ZAC,
      &&ROVM,
      &&SOVM,
      &&CALA,
      &&RET,
      &&PAC,
      &&APAC,
      &&SPAC,
      &&PUSH,
      &&POP,
      &&MPYK,
      &&BANZ,
      &&BV,
      &&BIOZ,
      &&CALL,
      &&B,
      &&BLZ,
      &&BLEZ,
      &&BGZ,
      &&BGEZ,
      &&BNZ,
      &&BZ,
      &&ILLEGAL};

// An instruction that stops before its end leaves the next PC in the record too: a suspended IN or
// OUT is finished by the next call.
#define QUARN_GO_ON(completed, transfers, clocked)                                            \
  do {                                                                                        \
    if (!(completed)) {                                                                       \
      if (!(transfers)) m.working.nextPc = cursor.here + 1;                                   \
      return m.control.stopCode;                                                              \
    }                                                                                         \
    if (!FinishInstruction<kQuiet, transfers, clocked>(m, cursor)) return m.control.stopCode; \
    if (!StartInstruction<kQuiet>(m, key, untilKeyPoll, cursor)) return m.control.stopCode;   \
    goto* kBodies[static_cast<int>(kOperationsByWord[cursor.opcode & 0xFFFF])];               \
  } while (false)
#define QUARN_NEXT(completed) QUARN_GO_ON(completed, false, false)
#define QUARN_CLOCKED(completed) QUARN_GO_ON(completed, false, true)
#define QUARN_TRANSFER(completed) QUARN_GO_ON(completed, true, true)

  if (!StartInstruction<kQuiet>(m, key, untilKeyPoll, cursor)) return m.control.stopCode;
  goto* kBodies[static_cast<int>(kOperationsByWord[cursor.opcode & 0xFFFF])];
  ADD: QUARN_NEXT(instructions::ADD(m));
  SUB: QUARN_NEXT(instructions::SUB(m));
  LAC: QUARN_NEXT(instructions::LAC(m));
  SAR: QUARN_NEXT(instructions::SAR(m));
  LAR: QUARN_NEXT(instructions::LAR(m));
  IN: QUARN_CLOCKED(control::IN(m));
  OUT: QUARN_CLOCKED(control::OUT(m));
  SACL: QUARN_NEXT(instructions::SACL(m));
  SACH: QUARN_NEXT(instructions::SACH(m));
  ADDH: QUARN_NEXT(instructions::ADDH(m));
  ADDS: QUARN_NEXT(instructions::ADDS(m));
  SUBH: QUARN_NEXT(instructions::SUBH(m));
  SUBS: QUARN_NEXT(instructions::SUBS(m));
  SUBC: QUARN_NEXT(instructions::SUBC(m));
  ZALH: QUARN_NEXT(instructions::ZALH(m));
  ZALS: QUARN_NEXT(instructions::ZALS(m));
  TBLR: QUARN_CLOCKED(control::TBLR(m));
  MAR: QUARN_NEXT(instructions::MAR(m));
  DMOV: QUARN_NEXT(instructions::DMOV(m));
  LT: QUARN_NEXT(instructions::LT(m));
  LTD: QUARN_NEXT(instructions::LTD(m));
  LTA: QUARN_NEXT(instructions::LTA(m));
  MPY: QUARN_NEXT(instructions::MPY(m));
  LDPK: QUARN_NEXT(instructions::LDPK(m));
  LDP: QUARN_NEXT(instructions::LDP(m));
  LARK: QUARN_NEXT(instructions::LARK(m));
  XOR: QUARN_NEXT(instructions::XOR(m));
  AND: QUARN_NEXT(instructions::AND(m));
  OR: QUARN_NEXT(instructions::OR(m));
  LST: QUARN_NEXT(instructions::LST(m));
  SST: QUARN_NEXT(instructions::SST(m));
  TBLW: QUARN_CLOCKED(control::TBLW(m));
  LACK: QUARN_NEXT(instructions::LACK(m));
  NOP: QUARN_NEXT(true);
  DINT: QUARN_NEXT(instructions::DINT(m));
  EINT: QUARN_NEXT(instructions::EINT(m));
  ABS: QUARN_NEXT(instructions::ABS(m));
  ZAC: QUARN_NEXT(instructions::ZAC(m));
  ROVM: QUARN_NEXT(instructions::ROVM(m));
  SOVM: QUARN_NEXT(instructions::SOVM(m));
  CALA: QUARN_TRANSFER(control::CALA(m));
  RET: QUARN_TRANSFER(control::RET(m));
  PAC: QUARN_NEXT(instructions::PAC(m));
  APAC: QUARN_NEXT(instructions::APAC(m));
  SPAC: QUARN_NEXT(instructions::SPAC(m));
  PUSH: QUARN_CLOCKED(control::PUSH(m));
  POP: QUARN_CLOCKED(control::POP(m));
  MPYK: QUARN_NEXT(instructions::MPYK(m));
  BANZ: QUARN_TRANSFER(control::BANZ(m));
  BV: QUARN_TRANSFER(control::BV(m));
  BIOZ: QUARN_TRANSFER(control::BIOZ(m));
  CALL: QUARN_TRANSFER(control::CALL(m));
  B: QUARN_TRANSFER(control::B(m));
  BLZ: QUARN_TRANSFER(control::BLZ(m));
  BLEZ: QUARN_TRANSFER(control::BLEZ(m));
  BGZ: QUARN_TRANSFER(control::BGZ(m));
  BGEZ: QUARN_TRANSFER(control::BGEZ(m));
  BNZ: QUARN_TRANSFER(control::BNZ(m));
  BZ: QUARN_TRANSFER(control::BZ(m));
ILLEGAL:
  m.control.stopCode = kStopIllegalOpcode;
  return m.control.stopCode;
#undef QUARN_TRANSFER
#undef QUARN_CLOCKED
#undef QUARN_NEXT
#undef QUARN_GO_ON
}

}  // namespace

int32_t Run(Machine& m, const KeyHook& key) {
  // The table may have changed since the last call, even while an IN or OUT waited.
  m.working.uncheckedDataLast = m.breaks.count > 0 ? -1 : kDataRamLast;
  if (m.breaks.count > 0) IndexBreakpoints(m);
  if (m.control.stopCode == kStopInputPending || m.control.stopCode == kStopOutputPending) {
    if (!ResumeSuspended(m)) return m.control.stopCode;
  } else {
    if (m.access.stopFlag == kSubcWarning) m.control.stopCode = kStopNone;
    m.access.stopFlag = 0;
    m.working.nextArp = m.regs.arp;  // the caller may have changed ARP since the last instruction
  }
  ClearAttention(m);
  // Breakpoints, trace, the step count, the timed interrupt, the error-break mask and INTF change
  // only between calls; error flags raised before this call count too. When none of them can stop
  // the run, the quiet loop leaves their tests out.
  const bool quiet = m.breaks.count <= 0 && !m.trace.on && m.breaks.stepCount <= 0 && !m.timed.active &&
                     (m.breaks.errorBreakMask & kErrorProgramAbove1535) == 0 &&
                     (m.breaks.errorFlags & m.breaks.errorBreakMask) == 0 && (m.control.intf & 1) == 0;
  if (quiet) return Cycle<true>(m, key);
  // Error flags, a SUBC warning or a stop code left from before this call are seen by the full end of
  // the first instruction; after it, whatever could stop the run raises attention.
  m.working.attention = 1;
  return Cycle<false>(m, key);
}

}  // namespace quarn
