// The instruction cycle: interrupt acceptance, the key test, the fetch, the dispatch by operation and
// the end of instruction, whose order decides which stop wins when several apply. A run that nothing
// watches (no breakpoint, trace, step count, timed interrupt or pending interrupt) goes round a
// quiet loop whose end of instruction tests one flag, raised by whatever could stop the run there.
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

// Executes the fetched instruction; false when it ended early with the stop code set.
[[gnu::always_inline]] inline bool Execute(Machine& m, int32_t opcode) {
  switch (kOperationsByWord[opcode & 0xFFFF]) {
    case Operation::kADD: return instructions::ADD(m);
    case Operation::kSUB: return instructions::SUB(m);
    case Operation::kLAC: return instructions::LAC(m);
    case Operation::kSAR: return instructions::SAR(m);
    case Operation::kLAR: return instructions::LAR(m);
    case Operation::kIN: return control::IN(m);
    case Operation::kOUT: return control::OUT(m);
    case Operation::kSACL: return instructions::SACL(m);
    case Operation::kSACH: return instructions::SACH(m);
    case Operation::kADDH: return instructions::ADDH(m);
    case Operation::kADDS: return instructions::ADDS(m);
    case Operation::kSUBH: return instructions::SUBH(m);
    case Operation::kSUBS: return instructions::SUBS(m);
    case Operation::kSUBC: return instructions::SUBC(m);
    case Operation::kZALH: return instructions::ZALH(m);
    case Operation::kZALS: return instructions::ZALS(m);
    case Operation::kTBLR: return control::TBLR(m);
    case Operation::kMAR: return instructions::MAR(m);
    case Operation::kDMOV: return instructions::DMOV(m);
    case Operation::kLT: return instructions::LT(m);
    case Operation::kLTD: return instructions::LTD(m);
    case Operation::kLTA: return instructions::LTA(m);
    case Operation::kMPY: return instructions::MPY(m);
    case Operation::kLDPK: return instructions::LDPK(m);
    case Operation::kLDP: return instructions::LDP(m);
    case Operation::kLARK: return instructions::LARK(m);
    case Operation::kXOR: return instructions::XOR(m);
    case Operation::kAND: return instructions::AND(m);
    case Operation::kOR: return instructions::OR(m);
    case Operation::kLST: return instructions::LST(m);
    case Operation::kSST: return instructions::SST(m);
    case Operation::kTBLW: return control::TBLW(m);
    case Operation::kLACK: return instructions::LACK(m);
    case Operation::kNOP: return true;
    case Operation::kDINT: return instructions::DINT(m);
    case Operation::kEINT: return instructions::EINT(m);
    case Operation::kABS: return instructions::ABS(m);
    case Operation::kZAC: return instructions::ZAC(m);
    case Operation::kROVM: return instructions::ROVM(m);
    case Operation::kSOVM: return instructions::SOVM(m);
    case Operation::kCALA: return control::CALA(m);
    case Operation::kRET: return control::RET(m);
    case Operation::kPAC: return instructions::PAC(m);
    case Operation::kAPAC: return instructions::APAC(m);
    case Operation::kSPAC: return instructions::SPAC(m);
    case Operation::kPUSH: return control::PUSH(m);
    case Operation::kPOP: return control::POP(m);
    case Operation::kMPYK: return instructions::MPYK(m);
    case Operation::kBANZ: return control::BANZ(m);
    case Operation::kBV: return control::BV(m);
    case Operation::kBIOZ: return control::BIOZ(m);
    case Operation::kCALL: return control::CALL(m);
    case Operation::kB: return control::B(m);
    case Operation::kBLZ: return control::BLZ(m);
    case Operation::kBLEZ: return control::BLEZ(m);
    case Operation::kBGZ: return control::BGZ(m);
    case Operation::kBGEZ: return control::BGEZ(m);
    case Operation::kBNZ: return control::BNZ(m);
    case Operation::kBZ: return control::BZ(m);
    case Operation::kIllegal:
    case Operation::kNoOperandGroup:
      break;
    default:
      __builtin_unreachable();  // the table holds operations only; this spares the range test
  }
  m.control.stopCode = kStopIllegalOpcode;
  return false;
}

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
};

Cursor CursorOf(const Machine& m) {
  return {m.regs.pc, m.control.instructionAddress, m.control.opcode};
}

// The end of instruction when nothing can stop the run there: no breakpoint, trace, step count or
// timed interrupt in this call (`quiet`), and none of the stops that an instruction itself can bring.
// Returns false, having changed nothing, when the full end of instruction must decide instead. The
// stop flag needs no clearing here: every check that sets it also notes a pending stop.
[[gnu::always_inline]] inline bool QuietEndOfInstruction(Machine& m, Cursor& cursor) {
  if (m.working.attention != 0) [[unlikely]] return false;
  m.regs.pc = cursor.pc = m.working.nextPc;
  m.regs.arp = m.working.nextArp;
  AddCycles(m, 1);
  // The clock limit of the next instruction's start, tested while the count is at hand.
  if (m.control.clk >= kClockLimit) m.control.clk = 0;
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

// Steps 1 to 4 of the cycle: interrupt acceptance, the key test, the clock limit and the fetch.
// Returns false when the run stops before the instruction. Without a pending interrupt at the start
// of a call there can be none during it (only the caller raises INTF), so the quiet loop leaves that
// test out; it tests the clock limit at the end of the instruction before, where the count is in
// hand, and once before its first instruction.
template <bool kQuiet>
[[gnu::always_inline]] inline bool StartInstruction(Machine& m, const KeyHook& key, int& untilKeyPoll,
                                                    Cursor& cursor) {
  if (!kQuiet && (m.control.intf & ~m.control.intm & 1) &&
      !control::InterruptHeldOffBy(cursor.opcode)) {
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
  if (!kQuiet && m.control.clk >= kClockLimit) m.control.clk = 0;
  const int32_t pc = cursor.pc;
  if (static_cast<uint32_t>(pc) > static_cast<uint32_t>(kProgramLast)) [[unlikely]] {
    m.control.stopCode = kStopProgramAbove4095;
    return false;
  }
  const int32_t opcode = m.program[pc];
  m.control.opcode = cursor.opcode = opcode;
  m.control.previousInstructionAddress = cursor.here;
  m.control.instructionAddress = cursor.here = pc;
  m.working.nextPc = pc + 1;
  return true;
}

// The cycle when nothing is watched (see Run): the short end of instruction wherever it applies.
int32_t RunQuiet(Machine& m, const KeyHook& key) {
  int untilKeyPoll = 1;
  Cursor cursor = CursorOf(m);
  if (m.control.clk >= kClockLimit) m.control.clk = 0;
  for (;;) {
    if (!StartInstruction<true>(m, key, untilKeyPoll, cursor)) return m.control.stopCode;
    if (!Execute(m, cursor.opcode)) return m.control.stopCode;
    if (QuietEndOfInstruction(m, cursor)) continue;
    if (!EndOfInstruction(m)) return m.control.stopCode;
    ClearAttention(m);
    if (m.control.clk >= kClockLimit) m.control.clk = 0;
    cursor = CursorOf(m);
  }
}

int32_t RunWatched(Machine& m, const KeyHook& key) {
  int untilKeyPoll = 1;
  Cursor cursor = CursorOf(m);
  for (;;) {
    if (!StartInstruction<false>(m, key, untilKeyPoll, cursor)) return m.control.stopCode;
    if (!Execute(m, cursor.opcode)) return m.control.stopCode;
    if (!EndOfInstruction(m)) return m.control.stopCode;
    ClearAttention(m);
    cursor = CursorOf(m);
  }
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
  return quiet ? RunQuiet(m, key) : RunWatched(m, key);
}

}  // namespace quarn
