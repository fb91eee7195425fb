// Direct and indirect operand addressing: the auxiliary-register counter with its error flags, the
// ARP change, the invalid indirect forms, and the limits of the 256-word data array.
#include <gtest/gtest.h>

#include "core/tests/core_fixture.h"

namespace quarn {
namespace {

using testing::MachineWith;
using testing::Step;

// Steps through short programs and checks operand addresses, auxiliary register updates, ARP
// switches and the stop code returned. A step with nothing else to report ends in
// kStopStepsExpired. A data access above 143 completes its instruction and then stops, whereas
// invalid indirect bits stop it with registers and clock unchanged.
TEST(CoreAddressing, IndirectCounterAndItsFlags) {
  struct Case {
    const char* name;
    uint16_t word;  // a LAC with the indirect field
    int32_t ar0;
    int32_t addressRead;
    int32_t ar0After;
    int32_t errorFlags;
    int32_t stop;
  };
  // The counter is the low nine bits, stepped after the low eight have given the address. 0x83FF
  // reads 0xFF, then 0x1FF + 1 wraps to 0 and leaves 0x8200. The AR flags lie outside the power-up
  // break mask 0x90, so the borrow row ends as an ordinary step.
  const Case cases[] = {
      {"no change", 0x2088, 0x0005, 5, 0x0005, 0, kStopStepsExpired},
      {"increment", 0x20A8, 0x0005, 5, 0x0006, 0, kStopStepsExpired},
      {"decrement", 0x2098, 0x0005, 5, 0x0004, 0, kStopStepsExpired},
      {"carry out of the counter", 0x20A8, 0x01FF, 0xFF, 0x0000, kErrorArOverflow, kStopDataAbove143},
      {"borrow out of the counter", 0x2098, 0xFE00, 0x00, 0xFFFF, kErrorArUnderflow, kStopStepsExpired},
      {"bits 15 to 9 never change", 0x20A8, 0x83FF, 0xFF, 0x8200, kErrorArOverflow, kStopDataAbove143},
      {"only the low 8 bits address", 0x20A8, 0x0105, 0x05, 0x0106, 0, kStopStepsExpired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MachineWith({c.word});
    m.regs.ar[0] = c.ar0;
    m.data[c.addressRead] = 0x0123;
    EXPECT_EQ(Step(m), c.stop);
    EXPECT_EQ(m.regs.acc, 0x0123);
    EXPECT_EQ(m.regs.ar[0], c.ar0After);
    EXPECT_EQ(m.breaks.errorFlags, c.errorFlags);
    EXPECT_EQ(m.regs.pc, 1) << "the instruction completes before the run stops";
  }
}

TEST(CoreAddressing, ArpChangesAfterTheInstructionUnlessBit3IsSet) {
  // With bit 3 clear, bit 0 is the next ARP: 0x20A1 selects 1 and 0x2080 selects 0.
  Machine m = MachineWith({0x20A1, 0x2089, 0x2080});  // LAC *+,AR1   LAC *   LAC *,AR0
  m.regs.ar = {0x10, 0x20};
  m.data[0x10] = 1;
  m.data[0x20] = 2;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.acc, 1) << "the address comes from the register ARP selected before the change";
  EXPECT_EQ(m.regs.ar[0], 0x11);
  EXPECT_EQ(m.regs.arp, 1);
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.acc, 2);
  EXPECT_EQ(m.regs.arp, 1);
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.arp, 0);
}

TEST(CoreAddressing, ArpChangedBetweenRunsIsTheOneUsed) {
  Machine m = MachineWith({0x2088, 0x2088});  // LAC *   LAC *
  m.regs.ar = {0x10, 0x20};
  m.data[0x10] = 1;
  m.data[0x20] = 2;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  // Working values outlive a return of the engine, so the next step must take ARP from regs again;
  // a stale 0 would address 0x10 and load 1.
  m.regs.arp = 1;  // as the ARP command would
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.acc, 2);
  EXPECT_EQ(m.regs.arp, 1);
}

TEST(CoreAddressing, UnderflowStopsWhenItsConditionIsInTheMask) {
  Machine m = MachineWith({0x2098});  // LAC *-
  // AR0 starts at 0, so the decrement borrows through nine bits to 0x1FF, and that result is kept
  // despite the error break.
  m.breaks.errorBreakMask |= kErrorArUnderflow;
  EXPECT_EQ(Step(m), kStopErrorBreak);
  EXPECT_EQ(m.regs.ar[0], 0x01FF);
}

TEST(CoreAddressing, InvalidIndirectFormsStopBeforeAnythingHappens) {
  struct Case {
    uint16_t word;
    int32_t stop;
  };
  // Bits 6, 2 and 1 must be clear, and bits 5 and 4 must not both be set. 0x50F8 breaks both rules
  // and pins the precedence: the bad-bits stop wins.
  const Case cases[] = {
      {0x20C8, kStopBadIndirectBits}, {0x208C, kStopBadIndirectBits}, {0x208A, kStopBadIndirectBits},
      {0x20B8, kStopIncrementAndDecrement}, {0x50F8, kStopBadIndirectBits}, {0x6FB8, kStopIncrementAndDecrement},
      {0x7DC8, kStopBadIndirectBits},  // TBLW
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Machine m = MachineWith({c.word});
    m.regs.ar[0] = 0x0005;
    m.regs.acc = 0x0100;
    EXPECT_EQ(Step(m), c.stop);
    EXPECT_EQ(m.regs.pc, 0);
    EXPECT_EQ(m.control.clk, 0);
    EXPECT_EQ(m.regs.ar[0], 0x0005);
    EXPECT_EQ(m.regs.acc, 0x0100);
    EXPECT_EQ(m.access.stackDepth, 0);
  }
}

TEST(CoreAddressing, BeyondTheDataRamTheInstructionCompletesAndTheRunStops) {
  Machine m = MachineWith({0x2010, 0x50A8});  // LAC >10 in page 1 (address 144)   SACL *+
  m.regs.dp = 1;
  m.data[144] = 77;
  m.regs.ar[0] = 200;
  EXPECT_EQ(Step(m), kStopDataAbove143);
  EXPECT_EQ(m.regs.acc, 77);
  EXPECT_EQ(m.regs.pc, 1);
  EXPECT_EQ(Step(m), kStopDataAbove143);
  EXPECT_EQ(m.data[200], 77) << "the word lands in the upper storage";
  EXPECT_EQ(m.regs.ar[0], 201);
}

TEST(CoreAddressing, MarFormsAnyAddressWithoutStopping) {
  // MAR only steps the register and accesses no data, so address 240 raises no stop.
  Machine m = MachineWith({0x68A8});  // MAR *+
  m.regs.ar[0] = 0xF0;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.ar[0], 0xF1);
}

TEST(CoreAddressing, MovesPastTheLastWordAreDropped) {
  struct Case {
    const char* name;
    uint16_t word;
    int32_t t;
  };
  for (const Case& c : {Case{"DMOV", 0x6988, 0}, Case{"LTD", 0x6B88, 0x5A5A}}) {
    SCOPED_TRACE(c.name);
    Machine m = MachineWith({c.word});
    m.regs.ar[0] = 0xFF;
    m.data[0xFF] = 0x5A5A;
    const Machine before = m;
    EXPECT_EQ(Step(m), kStopDataAbove143);
    EXPECT_EQ(m.data, before.data) << "no word of data memory changes";
    // Program memory follows data memory in the record, so a stray write to data[256] would show
    // up in program[0].
    EXPECT_EQ(m.program, before.program);
    EXPECT_EQ(m.regs.t, c.t);
    EXPECT_EQ(m.access.address, 256) << "the write was checked at the address it names";
  }
}

TEST(CoreAddressing, MoveFromTheLastRamWordStopsAfterWriting) {
  Machine m = MachineWith({0x6988});  // DMOV *
  // The read at 143 is still inside the RAM; the stop comes from the write to 144.
  m.regs.ar[0] = 0x8F;
  m.data[0x8F] = 9;
  EXPECT_EQ(Step(m), kStopDataAbove143);
  EXPECT_EQ(m.data[0x90], 9);
}

}  // namespace
}  // namespace quarn
