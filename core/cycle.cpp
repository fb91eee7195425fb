// The instruction cycle on the record, one step after the other.
#include "core/cycle.h"

#include <limits>

#include "core/access.h"
#include "core/arithmetic.h"
#include "core/control.h"
#include "core/decode.h"
#include "core/execution_counts.h"
#include "core/instructions.h"

namespace quarn {

namespace {

// A multiply's product is meant for the very next instruction, so a step count never separates them.
bool IsMultiply(int32_t opcode) {
  // Both multiply forms count. Since the successor of a multiply may be a multiply too, a run of
  // them extends a step count until the first other instruction.
  const Operation operation = DecodeOperation(opcode);
  return operation == Operation::kMPY || operation == Operation::kMPYK;
}

using Body = bool (*)(Machine& m);

// Returning false skips EndOfInstruction, so PC stays at the offending word and no cycle is
// counted.
bool IllegalOpcode(Machine& m) {
  m.control.stopCode = kStopIllegalOpcode;
  return false;
}

bool NoOperation(Machine&) { return true; }

// Execute picks a row by position alone; the operation stored beside the body serves the
// compile-time order check.
struct BodyRow {
  Operation operation;
  Body body;  // false when the instruction stopped before its end
};

// One row per operation, in the order of Operation, which indexes the table.
constexpr BodyRow kBodies[] = {
    {Operation::kIllegal, IllegalOpcode},
    {Operation::kADD, instructions::ADD},
    {Operation::kSUB, instructions::SUB},
    {Operation::kLAC, instructions::LAC},
    {Operation::kSAR, instructions::SAR},
    {Operation::kLAR, instructions::LAR},
    {Operation::kIN, control::IN},
    {Operation::kOUT, control::OUT},
    {Operation::kSACL, instructions::SACL},
    {Operation::kSACH, instructions::SACH},
    {Operation::kADDH, instructions::ADDH},
    {Operation::kADDS, instructions::ADDS},
    {Operation::kSUBH, instructions::SUBH},
    {Operation::kSUBS, instructions::SUBS},
    {Operation::kSUBC, instructions::SUBC},
    {Operation::kZALH, instructions::ZALH},
    {Operation::kZALS, instructions::ZALS},
    {Operation::kTBLR, control::TBLR},
    {Operation::kMAR, instructions::MAR},
    {Operation::kDMOV, instructions::DMOV},
    {Operation::kLT, instructions::LT},
    {Operation::kLTD, instructions::LTD},
    {Operation::kLTA, instructions::LTA},
    {Operation::kMPY, instructions::MPY},
    {Operation::kLDPK, instructions::LDPK},
    {Operation::kLDP, instructions::LDP},
    {Operation::kLARK, instructions::LARK},
    {Operation::kXOR, instructions::XOR},
    {Operation::kAND, instructions::AND},
    {Operation::kOR, instructions::OR},
    {Operation::kLST, instructions::LST},
    {Operation::kSST, instructions::SST},
    {Operation::kTBLW, control::TBLW},
    {Operation::kLACK, instructions::LACK},
    {Operation::kNOP, NoOperation},
    {Operation::kDINT, instructions::DINT},
    {Operation::kEINT, instructions::EINT},
    {Operation::kABS, instructions::ABS},
    {Operation::kZAC, instructions::ZAC},
    {Operation::kROVM, instructions::ROVM},
    {Operation::kSOVM, instructions::SOVM},
    {Operation::kCALA, control::CALA},
    {Operation::kRET, control::RET},
    {Operation::kPAC, instructions::PAC},
    {Operation::kAPAC, instructions::APAC},
    {Operation::kSPAC, instructions::SPAC},
    {Operation::kPUSH, control::PUSH},
    {Operation::kPOP, control::POP},
    {Operation::kMPYK, instructions::MPYK},
    {Operation::kBANZ, control::BANZ},
    {Operation::kBV, control::BV},
    {Operation::kBIOZ, control::BIOZ},
    {Operation::kCALL, control::CALL},
    {Operation::kB, control::B},
    {Operation::kBLZ, control::BLZ},
    {Operation::kBLEZ, control::BLEZ},
    {Operation::kBGZ, control::BGZ},
    {Operation::kBGEZ, control::BGEZ},
    {Operation::kBNZ, control::BNZ},
    {Operation::kBZ, control::BZ},
};

// Catches a swapped row through the comparison in the loop, and a missing or surplus row at the
// end through the final count.
constexpr bool InOperationOrder() {
  int index = 0;
  for (const BodyRow& row : kBodies)
    if (static_cast<int>(row.operation) != index++) return false;
  return index == instruction_set_detail::kOperations;
}
static_assert(InOperationOrder(), "a body for every operation, in the order of Operation");

// The body of the instruction in m.control.opcode; false when it stopped before its end.
bool Execute(Machine& m, Operation operation) { return kBodies[static_cast<int>(operation)].body(m); }

}  // namespace

// The samples form a ring with slots numbered from 1: after slot kTraceSlots comes slot 1,
// overwriting the oldest. A slot number out of range restarts at 1, and the count sticks at its
// maximum instead of overflowing.
void RecordTraceSample(Machine& m, int32_t address, int32_t acc) {
  Trace& trace = m.trace;
  if (trace.nextSlot < 1 || trace.nextSlot > kTraceSlots) trace.nextSlot = 1;
  trace.samples[trace.nextSlot - 1] = {address, acc, m.regs.ar[0], m.regs.ar[1]};
  trace.nextSlot = trace.nextSlot == kTraceSlots ? 1 : trace.nextSlot + 1;
  if (trace.count < std::numeric_limits<int32_t>::max()) trace.count += 1;
}

// Commits what the body left in nextPc and nextArp, then looks for a reason to stop. False means
// stopped, with the reason in stopCode. Apart from a branch to itself, the instruction is complete
// by then, so the next run goes on after it.
bool EndOfInstruction(Machine& m) {
  // A data check may have raised the flag during the body; its stop lives on in pendingStop, so
  // from here the flag speaks for the fetch check alone.
  m.access.stopFlag = 0;
  const int32_t here = m.control.instructionAddress;
  // Leaves before the commit: PC still points at the branch, and neither a trace sample nor the
  // final cycle is added.
  if (m.working.nextPc == here) {
    m.control.stopCode = kStopBranchToSelf;
    return false;
  }
  // The returned code is not needed, as a stop shows in stopFlag, tested once the registers are
  // committed.
  CheckFetch(m, here, here);
  if (m.trace.on) RecordTraceSample(m, here, m.regs.acc);
  m.regs.pc = m.working.nextPc;
  m.regs.arp = m.working.nextArp;
  AddCycles(m, 1);
  if (m.access.subcWait > 0) m.access.subcWait -= 1;
  if (m.access.stopFlag != 0) return false;
  // The SUBC code is a warning with low priority: a pending stop, an error break or a timed
  // interrupt below may still replace it.
  if (m.control.stopCode == kStopSubcNegative) m.access.stopFlag = kSubcWarning;
  if (m.working.pendingStop != 0) {
    m.control.stopCode = m.working.pendingStop;
    return false;
  }
  if (m.breaks.errorFlags & m.breaks.errorBreakMask) {
    m.control.stopCode = kStopErrorBreak;
    return false;
  }
  // Zero or less means no step limit. With a count of 2, ADD, MPY, PAC runs all three: ADD leaves
  // 1, MPY reaches 0 and is put back to 1, PAC reaches 0 and stops.
  if (m.breaks.stepCount > 0) {
    m.breaks.stepCount -= 1;
    if (m.breaks.stepCount == 0) {
      if (IsMultiply(m.control.opcode)) {
        m.breaks.stepCount = 1;
      } else {
        // When several reasons fall on the last step, the SUBC warning wins over the timed
        // interrupt, which wins over the expired count.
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

// A keyFlag already set stops the run even without a hook. The flag is consumed here, so one key
// press causes one stop.
bool KeyStops(Machine& m, const KeyHook& key, int& untilKeyPoll) {
  untilKeyPoll = kKeyPollInterval;
  if (key.pressed != nullptr && key.pressed(key.context)) m.keyFlag = 1;
  if (!m.keyFlag) return false;
  m.keyFlag = 0;
  m.control.stopCode = kStopKeyPressed;
  return true;
}

// The interrupt test comes first because it needs the opcode of the previous instruction, which
// the fetch below replaces.
bool PlainInstruction(Machine& m, const KeyHook& key, int& untilKeyPoll) {
  if (control::InterruptAcceptable(m)) control::AcceptInterrupt(m);
  if (--untilKeyPoll == 0 && KeyStops(m, key, untilKeyPoll)) return false;
  if (m.control.clk >= kClockLimit) m.control.clk = 0;
  const int32_t pc = m.regs.pc;
  // The unsigned comparison also catches a negative PC: -1 becomes 0xFFFFFFFF.
  if (static_cast<uint32_t>(pc) > static_cast<uint32_t>(kProgramLast)) {
    m.control.stopCode = kStopProgramAbove4095;
    return false;
  }
  m.control.opcode = m.program[pc];
  m.control.previousInstructionAddress = m.control.instructionAddress;
  m.control.instructionAddress = pc;
  // Defaults that branches and indirect addressing overwrite. PC and ARP themselves keep their old
  // values while the body runs, so it can still push a return address and step the AR selected at
  // the start.
  m.working.nextPc = pc + 1;
  m.working.nextArp = m.regs.arp;
  if (!Execute(m, DecodeOperation(m.control.opcode))) return false;
  if (!EndOfInstruction(m)) return false;
  ClearPendingStop(m);
  return true;
}

// A waiting IN or OUT still lacks its end of instruction, which is made up here before pendingStop
// is cleared, so that a breakpoint met by its data access still stops the run.
bool BeginRun(Machine& m) {
  if (m.control.stopCode == kStopInputPending || m.control.stopCode == kStopOutputPending) {
    if (m.control.stopCode == kStopInputPending && !control::FinishIN(m)) return false;
    if (!EndOfInstruction(m)) return false;
  } else {
    // Left in place, the old SUBC code would make EndOfInstruction raise the warning again after
    // the next instruction.
    if (m.access.stopFlag == kSubcWarning) m.control.stopCode = kStopNone;
    m.access.stopFlag = 0;
  }
  ClearPendingStop(m);
  return true;
}

// PrepareChecks must precede BeginRun, since finishing an IN already checks its write against the
// breakpoint index.
int32_t RunStepByStep(Machine& m, const KeyHook& key) {
  PrepareChecks(m);
  if (!BeginRun(m)) return m.control.stopCode;
  // Starting at 1 polls the key before the first instruction, then once every kKeyPollInterval
  // instructions.
  int untilKeyPoll = 1;
  while (PlainInstruction(m, key, untilKeyPoll)) {
  }
  return m.control.stopCode;
}

bool CountedBeginRun(Machine& m, ExecutionCounts& counts) {
  const int32_t clock = m.control.clk;
  // Noted beforehand, as BeginRun may replace the stop code.
  const bool resumed = m.control.stopCode == kStopInputPending || m.control.stopCode == kStopOutputPending;
  const bool begun = BeginRun(m);
  if (resumed) CountPlainStep(counts, m, clock);
  return begun;
}

bool CountedPlainInstruction(Machine& m, const KeyHook& key, int& untilKeyPoll, ExecutionCounts& counts) {
  // PlainInstruction accepts the interrupt itself; the same test is made ahead of it because
  // acceptance clears INTF and moves PC, losing the address that was struck.
  if (control::InterruptAcceptable(m)) {
    const int32_t struck = m.regs.pc;
    EnterCall(counts, struck, kInterruptVector, struck);
    counts.interruptSites[static_cast<std::size_t>(struck & kProgramLast)] = true;
  }
  const int32_t clock = m.control.clk;
  const bool goesOn = PlainInstruction(m, key, untilKeyPoll);
  // Counted even when the instruction stopped the run.
  CountPlainStep(counts, m, clock);
  return goesOn;
}

int32_t RunStepByStep(Machine& m, const KeyHook& key, ExecutionCounts& counts) {
  PrepareChecks(m);
  if (!CountedBeginRun(m, counts)) return m.control.stopCode;
  int untilKeyPoll = 1;
  while (CountedPlainInstruction(m, key, untilKeyPoll, counts)) {
  }
  return m.control.stopCode;
}

}  // namespace quarn
