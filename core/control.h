// Everything that changes the flow of control or leaves the data memory: the two-word branches,
// calls and returns, the four-level stack, interrupt acceptance, the table transfers and the port
// instructions, which hand over to the caller. Handlers return as those of instructions.h do.
//
// Included only by the engine, so that every body inlines into its dispatch.
#pragma once

#include <cstdint>

#include "core/access.h"
#include "core/arithmetic.h"
#include "core/instructions.h"
#include "core/machine.h"
#include "core/predecode.h"

namespace quarn::control {

using instructions::Field;
using instructions::SubcWaits;

// A push onto a full stack loses the bottom level rather than refusing: the hardware had no way to
// refuse, only the flag to tell.
[[gnu::always_inline]] inline void Push(Machine& m, int32_t value) {
  m.access.value = value;
  m.access.kind = 0;
  auto& stack = m.regs.stack;
  if (m.access.stackDepth >= kStackLevels) {
    RaiseError(m, kErrorStackOverflow);
    m.access.stackDepth = kStackLevels - 1;
  }
  stack[3] = stack[2];
  stack[2] = stack[1];
  stack[1] = stack[0];
  stack[0] = value;
  m.access.stackDepth += 1;
}

// Popping an empty stack returns the top level again; the bottom level is copied up, not cleared.
[[gnu::always_inline]] inline int32_t Pop(Machine& m) {
  auto& stack = m.regs.stack;
  const int32_t top = stack[0];
  m.access.value = top;
  m.access.kind = 1;
  if (m.access.stackDepth <= 0) {
    RaiseError(m, kErrorStackUnderflow);
    return top;
  }
  stack[0] = stack[1];
  stack[1] = stack[2];
  stack[2] = stack[3];
  m.access.stackDepth -= 1;
  return top;
}

// EINT, MPY and MPYK hold off a pending interrupt for one more instruction: EINT so that a return
// sequence can finish, the multiplies so that the product is used before anything can disturb it.
[[gnu::always_inline]] inline bool InterruptHeldOffBy(int32_t opcode) {
  return (opcode & 0xFFFF) == 0x7F82 || ((opcode >> 8) & 0xFF) == 0x6D || ((opcode >> 13) & 7) == 4;
}

// A pending interrupt is taken at the start of the next cycle when interrupts are enabled and the
// instruction before does not hold it off.
[[gnu::always_inline]] inline bool InterruptAcceptable(const Machine& m) {
  return (m.control.intf & ~m.control.intm & 1) && !InterruptHeldOffBy(m.control.opcode);
}

[[gnu::always_inline]] inline void AcceptInterrupt(Machine& m) {
  m.control.intf = 0;
  Push(m, m.regs.pc);
  m.regs.pc = kInterruptVector;
  m.control.intm = 1;
}

[[gnu::always_inline]] inline void TransferTo(Machine& m, int32_t target) { m.working.nextPc = target; }

// Step 3 of every two-word branch once it is taken: the target is the second word. A branch in the
// last word of program memory has no second word, and then nothing of it happens.
[[gnu::always_inline]] inline bool JumpToSecondWord(Machine& m) {
  const int32_t second = m.regs.pc + 1;
  if (second > kProgramLast) {
    m.control.stopCode = kStopProgramAbove4095;
    return false;
  }
  if (const int32_t code = CheckFetch(m, second, m.control.instructionAddress)) m.working.pendingStop = code;
  TransferTo(m, m.program[second]);
  return true;
}

[[gnu::always_inline]] inline void StartBranch(Machine& m) {
  m.working.nextPc = m.regs.pc + 2;
  AddCycles(m, 1);
}

[[gnu::always_inline]] inline bool ConditionalBranch(Machine& m, bool taken) {
  return taken ? JumpToSecondWord(m) : true;
}

// The accumulator branches wait after SUBC, having counted their cycle.
[[gnu::always_inline]] inline bool AccumulatorBranch(Machine& m, bool taken) {
  StartBranch(m);
  if (SubcWaits(m)) return false;
  return ConditionalBranch(m, taken);
}

[[gnu::always_inline]] inline bool BANZ(Machine& m) {
  StartBranch(m);
  int32_t& auxiliary = m.regs.ar[SelectedAuxiliary(m)];
  const int32_t counter = auxiliary & 0x1FF;
  const bool taken = counter != 0;
  if (taken && m.regs.pc + 1 > kProgramLast) return JumpToSecondWord(m);
  auxiliary = (auxiliary & 0xFE00) | ((counter - 1) & 0x1FF);
  return ConditionalBranch(m, taken);
}

[[gnu::always_inline]] inline bool BV(Machine& m) {
  StartBranch(m);
  if (SubcWaits(m)) return false;
  const bool taken = Overflow(m);
  if (taken && m.regs.pc + 1 > kProgramLast) return JumpToSecondWord(m);
  SetOverflow(m, false);
  return ConditionalBranch(m, taken);
}

[[gnu::always_inline]] inline bool BIOZ(Machine& m) {
  StartBranch(m);
  return ConditionalBranch(m, (m.pins.bio & 1) == 0);
}

[[gnu::always_inline]] inline bool CALL(Machine& m) {
  StartBranch(m);
  if (!JumpToSecondWord(m)) return false;
  Push(m, m.regs.pc + 2);
  return true;
}

[[gnu::always_inline]] inline bool B(Machine& m) {
  StartBranch(m);
  return JumpToSecondWord(m);
}

[[gnu::always_inline]] inline bool BLZ(Machine& m) { return AccumulatorBranch(m, m.regs.acc < 0); }
[[gnu::always_inline]] inline bool BLEZ(Machine& m) { return AccumulatorBranch(m, m.regs.acc <= 0); }
[[gnu::always_inline]] inline bool BGZ(Machine& m) { return AccumulatorBranch(m, m.regs.acc > 0); }
[[gnu::always_inline]] inline bool BGEZ(Machine& m) { return AccumulatorBranch(m, m.regs.acc >= 0); }
[[gnu::always_inline]] inline bool BNZ(Machine& m) { return AccumulatorBranch(m, m.regs.acc != 0); }
[[gnu::always_inline]] inline bool BZ(Machine& m) { return AccumulatorBranch(m, m.regs.acc == 0); }

[[gnu::always_inline]] inline bool CALA(Machine& m) {
  if (SubcWaits(m)) return false;
  Push(m, m.regs.pc + 1);
  TransferTo(m, m.regs.acc & kProgramLast);
  AddCycles(m, 1);
  return true;
}

[[gnu::always_inline]] inline bool RET(Machine& m) {
  TransferTo(m, Pop(m));
  AddCycles(m, 1);
  return true;
}

[[gnu::always_inline]] inline bool PUSH(Machine& m) {
  AddCycles(m, 1);
  if (SubcWaits(m)) return false;
  Push(m, m.regs.acc & kProgramLast);
  return true;
}

[[gnu::always_inline]] inline bool POP(Machine& m) {
  AddCycles(m, 1);
  if (SubcWaits(m)) return false;
  m.regs.acc = Pop(m);
  return true;
}

// The table transfers borrow PC to address program memory and a stack level to keep their own
// address meanwhile, as the processor did; the stack therefore feels them.
[[gnu::always_inline]] inline bool TBLR(Machine& m) {
  int32_t address = 0;
  int32_t unused = 0;
  if (!ReadOperand(m, address, unused)) return false;
  Push(m, m.regs.pc);
  if (SubcWaits(m)) return false;
  m.regs.pc = m.regs.acc & kProgramLast;
  const int32_t word = m.program[m.regs.pc];
  CheckProgramAccess(m, m.regs.pc, word);
  m.data[address] = static_cast<int16_t>(word);
  m.regs.pc = Pop(m);
  AddCycles(m, 2);
  return true;
}

// In microcomputer mode the low 1536 words are ROM: the write is refused and flagged.
[[gnu::always_inline]] inline bool TBLW(Machine& m) {
  if (SubcWaits(m)) return false;
  if (IndirectBitsInvalid(m.control.opcode)) {
    int32_t unused = 0;
    return FormAddress(m, PageBase(m), unused);
  }
  Push(m, m.regs.pc);
  m.regs.pc = m.regs.acc & kProgramLast;
  int32_t word = 0;
  ReadOperand(m, word);
  CheckProgramAccess(m, m.regs.pc, word);
  if (m.pins.mode == kMicrocomputerMode && m.regs.pc <= kChipRomLast) {
    RaiseError(m, kErrorTableWriteIntoRom);
  } else {
    m.program[m.regs.pc] = static_cast<int16_t>(word);
    ForgetDecoded(m, m.regs.pc);
  }
  m.regs.pc = Pop(m);
  AddCycles(m, 2);
  return true;
}

// IN stops before it has an address; the caller supplies the word and the next call finishes it.
[[gnu::always_inline]] inline bool IN(Machine& m) {
  m.working.pageBase = PageBase(m);  // the page as the IN started, should DP change meanwhile
  m.pins.portNumber = Field(m) & 7;
  AddCycles(m, 1);
  m.control.stopCode = kStopInputPending;
  return false;
}

[[gnu::always_inline]] inline bool FinishIN(Machine& m) { return WriteOperand(m, m.working.pageBase, m.regs.portValue); }

// OUT reads its word first; a breakpoint it meets survives the hand-over as the pending stop.
[[gnu::always_inline]] inline bool OUT(Machine& m) {
  m.pins.portNumber = Field(m) & 7;
  AddCycles(m, 1);
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.portValue = word;
  m.control.stopCode = kStopOutputPending;
  return false;
}

}  // namespace quarn::control
