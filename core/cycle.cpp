// The instruction cycle on the record, one step after the other.
#include "core/cycle.h"

#include <limits>

#include "core/access.h"
#include "core/arithmetic.h"
#include "core/control.h"
#include "core/decode.h"
#include "core/instructions.h"

namespace quarn {

namespace {

// A multiply's product is meant for the very next instruction, so a step count never separates them.
bool IsMultiply(int32_t opcode) {
  const Operation operation = DecodeOperation(opcode);
  return operation == Operation::kMPY || operation == Operation::kMPYK;
}

// The body of the instruction in m.control.opcode; false when it stopped before its end.
bool Execute(Machine& m, Operation operation) {
  using namespace instructions;
  using namespace control;
  switch (operation) {
    case Operation::kADD: return ADD(m);
    case Operation::kSUB: return SUB(m);
    case Operation::kLAC: return LAC(m);
    case Operation::kSAR: return SAR(m);
    case Operation::kLAR: return LAR(m);
    case Operation::kIN: return IN(m);
    case Operation::kOUT: return OUT(m);
    case Operation::kSACL: return SACL(m);
    case Operation::kSACH: return SACH(m);
    case Operation::kADDH: return ADDH(m);
    case Operation::kADDS: return ADDS(m);
    case Operation::kSUBH: return SUBH(m);
    case Operation::kSUBS: return SUBS(m);
    case Operation::kSUBC: return SUBC(m);
    case Operation::kZALH: return ZALH(m);
    case Operation::kZALS: return ZALS(m);
    case Operation::kTBLR: return TBLR(m);
    case Operation::kMAR: return MAR(m);
    case Operation::kDMOV: return DMOV(m);
    case Operation::kLT: return LT(m);
    case Operation::kLTD: return LTD(m);
    case Operation::kLTA: return LTA(m);
    case Operation::kMPY: return MPY(m);
    case Operation::kLDPK: return LDPK(m);
    case Operation::kLDP: return LDP(m);
    case Operation::kLARK: return LARK(m);
    case Operation::kXOR: return XOR(m);
    case Operation::kAND: return AND(m);
    case Operation::kOR: return OR(m);
    case Operation::kLST: return LST(m);
    case Operation::kSST: return SST(m);
    case Operation::kTBLW: return TBLW(m);
    case Operation::kLACK: return LACK(m);
    case Operation::kNOP: return true;
    case Operation::kDINT: return DINT(m);
    case Operation::kEINT: return EINT(m);
    case Operation::kABS: return ABS(m);
    case Operation::kZAC: return ZAC(m);
    case Operation::kROVM: return ROVM(m);
    case Operation::kSOVM: return SOVM(m);
    case Operation::kCALA: return CALA(m);
    case Operation::kRET: return RET(m);
    case Operation::kPAC: return PAC(m);
    case Operation::kAPAC: return APAC(m);
    case Operation::kSPAC: return SPAC(m);
    case Operation::kPUSH: return PUSH(m);
    case Operation::kPOP: return POP(m);
    case Operation::kMPYK: return MPYK(m);
    case Operation::kBANZ: return BANZ(m);
    case Operation::kBV: return BV(m);
    case Operation::kBIOZ: return BIOZ(m);
    case Operation::kCALL: return CALL(m);
    case Operation::kB: return B(m);
    case Operation::kBLZ: return BLZ(m);
    case Operation::kBLEZ: return BLEZ(m);
    case Operation::kBGZ: return BGZ(m);
    case Operation::kBGEZ: return BGEZ(m);
    case Operation::kBNZ: return BNZ(m);
    case Operation::kBZ: return BZ(m);
    case Operation::kIllegal: break;
  }
  m.control.stopCode = kStopIllegalOpcode;
  return false;
}

}  // namespace

void RecordTraceSample(Machine& m, int32_t address, int32_t acc) {
  Trace& trace = m.trace;
  if (trace.nextSlot < 1 || trace.nextSlot > kTraceSlots) trace.nextSlot = 1;
  trace.samples[trace.nextSlot - 1] = {address, acc, m.regs.ar[0], m.regs.ar[1]};
  trace.nextSlot = trace.nextSlot == kTraceSlots ? 1 : trace.nextSlot + 1;
  if (trace.count < std::numeric_limits<int32_t>::max()) trace.count += 1;
}

bool EndOfInstruction(Machine& m) {
  m.access.stopFlag = 0;
  const int32_t here = m.control.instructionAddress;
  if (m.working.nextPc == here) {
    m.control.stopCode = kStopBranchToSelf;
    return false;
  }
  CheckFetch(m, here, here);
  if (m.trace.on) RecordTraceSample(m, here, m.regs.acc);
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

void ClearPendingStop(Machine& m) { m.working.pendingStop = 0; }

bool KeyStops(Machine& m, const KeyHook& key, int& untilKeyPoll) {
  untilKeyPoll = kKeyPollInterval;
  if (key.pressed != nullptr && key.pressed(key.context)) m.keyFlag = 1;
  if (!m.keyFlag) return false;
  m.keyFlag = 0;
  m.control.stopCode = kStopKeyPressed;
  return true;
}

bool PlainInstruction(Machine& m, const KeyHook& key, int& untilKeyPoll) {
  if ((m.control.intf & ~m.control.intm & 1) && !control::InterruptHeldOffBy(m.control.opcode)) {
    control::AcceptInterrupt(m);
  }
  if (--untilKeyPoll == 0 && KeyStops(m, key, untilKeyPoll)) return false;
  if (m.control.clk >= kClockLimit) m.control.clk = 0;
  const int32_t pc = m.regs.pc;
  if (static_cast<uint32_t>(pc) > static_cast<uint32_t>(kProgramLast)) {
    m.control.stopCode = kStopProgramAbove4095;
    return false;
  }
  m.control.opcode = m.program[pc];
  m.control.previousInstructionAddress = m.control.instructionAddress;
  m.control.instructionAddress = pc;
  m.working.nextPc = pc + 1;
  m.working.nextArp = m.regs.arp;
  if (!Execute(m, DecodeOperation(m.control.opcode))) return false;
  if (!EndOfInstruction(m)) return false;
  ClearPendingStop(m);
  return true;
}

bool BeginRun(Machine& m) {
  if (m.control.stopCode == kStopInputPending || m.control.stopCode == kStopOutputPending) {
    if (m.control.stopCode == kStopInputPending && !control::FinishIN(m)) return false;
    if (!EndOfInstruction(m)) return false;
  } else {
    if (m.access.stopFlag == kSubcWarning) m.control.stopCode = kStopNone;
    m.access.stopFlag = 0;
  }
  ClearPendingStop(m);
  return true;
}

int32_t RunStepByStep(Machine& m, const KeyHook& key) {
  PrepareChecks(m);
  if (!BeginRun(m)) return m.control.stopCode;
  int untilKeyPoll = 1;
  while (PlainInstruction(m, key, untilKeyPoll)) {
  }
  return m.control.stopCode;
}

}  // namespace quarn
