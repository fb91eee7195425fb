// Branches, calls and the stack, interrupt acceptance, the table transfers and the hand-over of IN
// and OUT to the caller.
#include <gtest/gtest.h>

#include <array>

#include "core/instruction_set.h"
#include "core/tests/core_fixture.h"

namespace quarn {
namespace {

using testing::MachineWith;
using testing::Step;
using testing::Word32;

TEST(CoreBranches, ConditionsOnTheAccumulator) {
  struct Case {
    uint16_t word;
    int32_t acc;
    bool taken;
  };
  const Case cases[] = {
      {0xFA00, -1, true},  {0xFA00, 0, false}, {0xFA00, 1, false},   // BLZ
      {0xFB00, -1, true},  {0xFB00, 0, true},  {0xFB00, 1, false},   // BLEZ
      {0xFC00, -1, false}, {0xFC00, 0, false}, {0xFC00, 1, true},    // BGZ
      {0xFD00, -1, false}, {0xFD00, 0, true},  {0xFD00, 1, true},    // BGEZ
      {0xFE00, -1, true},  {0xFE00, 0, false}, {0xFE00, 1, true},    // BNZ
      {0xFF00, -1, false}, {0xFF00, 0, true},  {0xFF00, 1, false},   // BZ
      {0xFF37, Word32(0x80000000), false},                           // the low byte is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Word32(c.word));
    Machine m = MachineWith({c.word, 0x0040});
    m.regs.acc = c.acc;
    EXPECT_EQ(Step(m), kStopStepsExpired);
    EXPECT_EQ(m.regs.pc, c.taken ? 0x40 : 2);
    EXPECT_EQ(m.control.clk, 2) << "taken or not, a two-word branch takes two cycles";
  }
}

TEST(CoreBranches, BanzCountsTheLowNineBitsDown) {
  struct Case {
    int32_t ar1;
    bool taken;
    int32_t after;
  };
  const Case cases[] = {{0x0005, true, 0x0004}, {0x0000, false, 0x01FF}, {0x8200, false, 0x83FF}, {0x0200, false, 0x03FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ar1);
    Machine m = MachineWith({0xF400, 0x0040});
    m.regs.arp = 1;
    m.regs.ar[1] = c.ar1;
    EXPECT_EQ(Step(m), kStopStepsExpired);
    EXPECT_EQ(m.regs.pc, c.taken ? 0x40 : 2);
    EXPECT_EQ(m.regs.ar[1], c.after);
    EXPECT_EQ(m.regs.ar[0], 0);
    EXPECT_EQ(m.breaks.errorFlags, 0) << "BANZ wraps the counter without an error";
  }
}

TEST(CoreBranches, BvClearsOverflowSoASecondBvFallsThrough) {
  Machine m = MachineWith({0xF500, 0x0010}, 0);
  m.program[0x10] = static_cast<int16_t>(0xF500);
  m.program[0x11] = 0x0040;
  SetOverflow(m, true);
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 0x10);
  EXPECT_FALSE(Overflow(m));
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 0x12);
}

TEST(CoreBranches, BiozFollowsThePin) {
  Machine m = MachineWith({0xF600, 0x0040});
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 2) << "BIO is 1 at power-up";
  m.regs.pc = 0;
  m.pins.bio = 0;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 0x40);
}

TEST(CoreBranches, BranchToSelfStopsBeforeTheEndOfInstruction) {
  Machine m = MachineWith({0x7F80, 0xF900, 0x0001});  // NOP   B *
  m.trace.on = 1;
  EXPECT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(m.regs.pc, 1);
  EXPECT_EQ(m.control.clk, 2) << "the NOP's cycle and the branch's extra cycle";
  EXPECT_EQ(m.trace.count, 1) << "the branch itself is not traced";

  Machine call = MachineWith({0xF800, 0x0000});  // CALL *
  EXPECT_EQ(quarn::Run(call), kStopBranchToSelf);
  EXPECT_EQ(call.regs.pc, 0);
  EXPECT_EQ(call.access.stackDepth, 1) << "CALL has pushed before the stop";
  EXPECT_EQ(call.regs.stack[0], 2);
}

TEST(CoreBranches, TargetsOutsideProgramMemoryStopAtTheNextFetch) {
  Machine m = MachineWith({0xF900, 0xFFFF});  // B -1
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, -1);
  EXPECT_EQ(quarn::Run(m), kStopProgramAbove4095);
  EXPECT_EQ(m.regs.pc, -1) << "PC keeps its value until the user changes it";
  EXPECT_EQ(m.control.clk, 2);
}

TEST(CoreBranches, ProgramCounterLimits) {
  Machine end = MachineWith({0x7F80}, 0xFFF);  // NOP in the last word
  EXPECT_EQ(quarn::Run(end), kStopProgramAbove4095);
  EXPECT_EQ(end.regs.pc, 0x1000);
  EXPECT_EQ(end.control.clk, 1);
  EXPECT_EQ(end.control.instructionAddress, 0xFFF);

  // A taken branch in the last word has no second word to read: nothing of it happens but its cycle.
  Machine branch = MachineWith({0xFE00}, 0xFFF);  // BNZ
  branch.regs.acc = 1;
  EXPECT_EQ(quarn::Run(branch), kStopProgramAbove4095);
  EXPECT_EQ(branch.regs.pc, 0xFFF);
  EXPECT_EQ(branch.control.clk, 1);

  Machine banz = MachineWith({0xF400}, 0xFFF);
  banz.regs.ar[0] = 3;
  EXPECT_EQ(quarn::Run(banz), kStopProgramAbove4095);
  EXPECT_EQ(banz.regs.ar[0], 3) << "the counter is not stepped for a branch that did not happen";

  // Not taken, it needs no second word and ends normally; the next fetch then stops.
  Machine fallThrough = MachineWith({0xFE00}, 0xFFF);
  EXPECT_EQ(Step(fallThrough), kStopStepsExpired);
  EXPECT_EQ(fallThrough.regs.pc, 0x1001);
}

TEST(CoreStack, CallAndReturnThroughFourLevels) {
  // Five nested calls lose the first return address; five returns then visit the other four and the
  // last of them again, as a pop of an empty stack returns the top level once more.
  Machine m = MachineWith({0xF800, 0x0010});
  for (int level = 1; level <= 4; ++level) {
    m.program[level * 0x10] = static_cast<int16_t>(0xF800);
    m.program[level * 0x10 + 1] = static_cast<int16_t>((level + 1) * 0x10);
  }
  m.program[0x50] = static_cast<int16_t>(0x7F8D);  // RET
  for (int address : {0x42, 0x32, 0x22}) m.program[address] = static_cast<int16_t>(0x7F8D);
  m.program[0x12] = static_cast<int16_t>(0x7F80);  // NOP, so that the last RET does not return to itself
  m.program[0x13] = static_cast<int16_t>(0x7F8D);

  EXPECT_EQ(Step(m, 5), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 0x50);
  EXPECT_EQ(m.breaks.errorFlags, kErrorStackOverflow);
  EXPECT_EQ(m.access.stackDepth, 4);
  EXPECT_EQ(m.regs.stack, (std::array<int32_t, 4>{0x42, 0x32, 0x22, 0x12}));
  for (int expected : {0x42, 0x32, 0x22, 0x12}) {
    EXPECT_EQ(Step(m), kStopStepsExpired);
    EXPECT_EQ(m.regs.pc, expected);
  }
  EXPECT_EQ(m.access.stackDepth, 0);
  EXPECT_EQ(m.breaks.errorFlags, kErrorStackOverflow);
  EXPECT_EQ(Step(m, 2), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 0x12);
  EXPECT_EQ(m.breaks.errorFlags, kErrorStackOverflow | kErrorStackUnderflow);
  EXPECT_EQ(m.control.clk, 5 * 2 + 5 * 2 + 1);
}

TEST(CoreStack, StackErrorsStopOnlyWhenInTheMask) {
  Machine m = MachineWith({0x7F8D});  // RET
  m.regs.stack[0] = 0x77;
  m.breaks.errorBreakMask |= kErrorStackUnderflow;
  EXPECT_EQ(Step(m), kStopErrorBreak);
  EXPECT_EQ(m.regs.pc, 0x77);
}

TEST(CoreStack, PushPopAndCala) {
  Machine push = MachineWith({0x7F9C});  // PUSH
  push.regs.acc = 0x1234;
  EXPECT_EQ(Step(push), kStopStepsExpired);
  EXPECT_EQ(push.regs.stack[0], 0x234);
  EXPECT_EQ(push.access.stackDepth, 1);
  EXPECT_EQ(push.control.clk, 2);

  Machine pop = MachineWith({0x7F9D});  // POP
  pop.regs.stack = {0x55, 0x66, 0x77, 0x88};
  pop.access.stackDepth = 4;
  EXPECT_EQ(Step(pop), kStopStepsExpired);
  EXPECT_EQ(pop.regs.acc, 0x55);
  EXPECT_EQ(pop.regs.stack, (std::array<int32_t, 4>{0x66, 0x77, 0x88, 0x88}));
  EXPECT_EQ(pop.access.stackDepth, 3);
  EXPECT_EQ(pop.control.clk, 2);

  Machine cala = MachineWith({0x7F8C}, 0x10);  // CALA
  cala.regs.acc = 0x12345;
  EXPECT_EQ(Step(cala), kStopStepsExpired);
  EXPECT_EQ(cala.regs.pc, 0x345);
  EXPECT_EQ(cala.regs.stack[0], 0x11);
  EXPECT_EQ(cala.control.clk, 2);
}

// An interrupt is accepted before the instruction at PC unless the instruction before it was EINT,
// MPY or MPYK, which always get the next instruction done first.
TEST(CoreInterrupts, AcceptanceAndItsDeferral) {
  Machine m = MachineWith({0x7F80, 0x7F80, 0x7F80, 0x7F80});
  m.regs.pc = 1;
  m.control.intf = 1;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.stack[0], 1);
  EXPECT_EQ(m.access.stackDepth, 1);
  EXPECT_EQ(m.control.instructionAddress, 2) << "the vector's instruction ran";
  EXPECT_EQ(m.regs.pc, 3);
  EXPECT_EQ(m.control.intf, 0);
  EXPECT_EQ(m.control.intm, 1);
  EXPECT_EQ(m.control.clk, 1) << "acceptance takes no cycle";

  // The holder runs first, stopped by an instruction breakpoint on it; then the interrupt arrives.
  for (uint16_t holder : {0x7F82, 0x6D05, 0x8001}) {  // EINT, MPY, MPYK
    SCOPED_TRACE(testing::Word32(holder));
    Machine d = MachineWith({holder, 0x7F80, 0x7F80}, 0x10);
    d.program[2] = static_cast<int16_t>(0x7F80);
    d.control.intm = holder == 0x7F82 ? 1 : 0;
    d.breaks.entries[0] = {0x10, 0x10, kBreakInstruction, kBreakInstruction, {}, {}};
    d.breaks.count = 1;
    EXPECT_EQ(quarn::Run(d), kStopInstructionBreakpoint + 1);
    EXPECT_EQ(d.control.intm, 0);
    d.control.intf = 1;
    EXPECT_EQ(Step(d), kStopStepsExpired);
    EXPECT_EQ(d.control.instructionAddress, 0x11) << "the instruction after the holder ran first";
    EXPECT_EQ(d.control.intf, 1);
    EXPECT_EQ(Step(d), kStopStepsExpired);
    EXPECT_EQ(d.regs.stack[0], 0x12);
    EXPECT_EQ(d.control.instructionAddress, 2);
  }
}

TEST(CoreInterrupts, DisabledInterruptsWaitInIntf) {
  Machine m = MachineWith({0x7F80, 0x7F80});
  m.control.intm = 1;
  m.control.intf = 1;
  EXPECT_EQ(Step(m, 2), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 2);
  EXPECT_EQ(m.control.intf, 1);
  EXPECT_EQ(m.access.stackDepth, 0);
}

TEST(CoreTables, TblrReadsProgramMemoryAtTheAccumulator) {
  Machine m = MachineWith({0x6705});  // TBLR >05
  m.regs.acc = 0x12345;
  m.program[0x345] = static_cast<int16_t>(0xBEEF);
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(static_cast<uint16_t>(m.data[5]), 0xBEEF);
  EXPECT_EQ(m.regs.pc, 1);
  EXPECT_EQ(m.control.clk, 3);
  EXPECT_EQ(m.access.stackDepth, 0);
}

TEST(CoreTables, ATableTransferBorrowsAStackLevel) {
  Machine m = MachineWith({0x6705});
  m.regs.stack = {1, 2, 3, 4};
  m.access.stackDepth = 4;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.breaks.errorFlags, kErrorStackOverflow);
  EXPECT_EQ(m.access.stackDepth, 3);
  EXPECT_EQ(m.regs.stack, (std::array<int32_t, 4>{1, 2, 3, 3}));
}

TEST(CoreTables, TblwIntoChipRomOnlyInMicrocomputerMode) {
  struct Case {
    int32_t mode;
    int32_t address;
    bool written;
  };
  const Case cases[] = {{kMicrocomputerMode, 0x100, false}, {kMicroprocessorMode, 0x100, true},
                        {kMicrocomputerMode, 0x600, true}, {kMicrocomputerMode, 0x5FF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Machine m = MachineWith({0x7D05});  // TBLW >05
    m.pins.mode = c.mode;
    m.regs.acc = c.address;
    m.data[5] = 0x4321;
    m.program[c.address] = 0x1111;
    EXPECT_EQ(Step(m), c.written ? kStopStepsExpired : kStopErrorBreak);
    EXPECT_EQ(m.program[c.address], c.written ? 0x4321 : 0x1111);
    EXPECT_EQ(m.breaks.errorFlags, c.written ? 0 : kErrorTableWriteIntoRom);
    EXPECT_EQ(m.regs.pc, 1);
    EXPECT_EQ(m.control.clk, 3);
  }
}

TEST(CorePorts, InIsHandedOverAndFinishedByTheNextCall) {
  Machine m = MachineWith({0x43A8});  // IN *+,PA3
  m.regs.ar[0] = 7;
  m.breaks.stepCount = 1;
  EXPECT_EQ(quarn::Run(m), kStopInputPending);
  EXPECT_EQ(m.pins.portNumber, 3);
  EXPECT_EQ(m.regs.pc, 0);
  EXPECT_EQ(m.control.clk, 1) << "the extra cycle is counted before the hand-over";
  EXPECT_EQ(m.regs.ar[0], 7) << "the address is formed only when the word is there";
  m.regs.portValue = -2;
  EXPECT_EQ(quarn::Run(m), kStopStepsExpired);
  EXPECT_EQ(m.data[7], -2);
  EXPECT_EQ(m.regs.ar[0], 8);
  EXPECT_EQ(m.regs.pc, 1);
  EXPECT_EQ(m.control.clk, 2);
}

TEST(CorePorts, ResetAbandonsASuspendedIn) {
  Machine m = MachineWith({0x4005});  // IN >05,PA0
  EXPECT_EQ(quarn::Run(m), kStopInputPending);
  Reset(m);
  m.regs.portValue = 9;
  EXPECT_EQ(quarn::Run(m), kStopInputPending) << "the IN starts again from the beginning";
  EXPECT_EQ(m.data[5], 0);
  EXPECT_EQ(m.control.clk, 2);
}

TEST(CorePorts, OutReadsItsWordBeforeTheHandOver) {
  Machine m = MachineWith({0x4E05, 0x4F06});  // OUT >05,PA6   OUT >06,PA7
  m.data[5] = -1;
  m.data[6] = 0x1234;
  m.breaks.stepCount = 2;
  EXPECT_EQ(quarn::Run(m), kStopOutputPending);
  EXPECT_EQ(m.pins.portNumber, 6);
  EXPECT_EQ(m.regs.portValue, -1);
  EXPECT_EQ(m.regs.pc, 0);
  EXPECT_EQ(quarn::Run(m), kStopOutputPending);
  EXPECT_EQ(m.pins.portNumber, 7);
  EXPECT_EQ(m.regs.portValue, 0x1234);
  EXPECT_EQ(m.regs.pc, 1);
  EXPECT_EQ(quarn::Run(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.pc, 2);
  EXPECT_EQ(m.control.clk, 4);
}

TEST(CorePorts, ABreakpointMetByOutSurvivesTheHandOver) {
  Machine m = MachineWith({0x4805, 0x7F80});  // OUT >05,PA0
  m.breaks.entries[0] = {5, 5, kDirectionRead, kBreakDataRange, {}, {}};
  m.breaks.count = 1;
  EXPECT_EQ(quarn::Run(m), kStopOutputPending);
  EXPECT_EQ(quarn::Run(m), kStopDataBreakpoint + 1);
  EXPECT_EQ(m.regs.pc, 1);
}

// The cycles the table tells the programmer are the cycles the engine counts, for every form.
TEST(CoreCycles, EveryFormTakesTheCyclesTheTableGives) {
  for (const InstructionForm& form : kInstructionSet) {
    if (!Decodes(form)) continue;
    SCOPED_TRACE(form.mnemonic);
    // Away from address 0, so that no branch goes to itself; the accumulator names a table
    // address for CALA and the table transfers.
    Machine m = MachineWith({form.opcode, 0x0040}, 0x10);
    m.regs.acc = 0x20;
    int32_t stop = Step(m);
    // A port transfer hands over to the caller, and the next run finishes it.
    if (stop == kStopInputPending || stop == kStopOutputPending) stop = Step(m);
    EXPECT_EQ(stop, kStopStepsExpired);
    // A multiply is never parted from the instruction after it (here ADD, one cycle).
    bool multiply = form.operation == Operation::kMPY || form.operation == Operation::kMPYK;
    EXPECT_EQ(m.control.clk, Cycles(form.operation) + (multiply ? 1 : 0));
  }
}

}  // namespace
}  // namespace quarn
