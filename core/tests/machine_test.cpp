// Power-up, reset and the status word.
#include "core/machine.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

// Some fields are dirtied first, so their zeros must come from PowerUp itself and not from a newly
// made Machine. BIO, the next trace slot and the error break mask start out nonzero, so clearing
// the whole structure is not enough.
TEST(CoreMachine, PowerUpGivesTheDocumentedValues) {
  Machine m;
  m.regs.acc = 5;
  m.data[3] = 7;
  m.program[4000] = 9;
  m.breaks.count = 2;
  PowerUp(m);
  EXPECT_EQ(m.regs.acc, 0);
  EXPECT_EQ(m.data[3], 0);
  EXPECT_EQ(m.program[4000], 0);
  EXPECT_EQ(m.breaks.count, 0);
  EXPECT_EQ(m.pins.bio, 1);
  EXPECT_EQ(m.control.intm, 0);
  EXPECT_EQ(m.trace.nextSlot, 1);
  EXPECT_EQ(m.breaks.errorBreakMask, 0x90);
  EXPECT_EQ(m.breaks.errorFlags, 0);
}

// PowerUp leaves INTM at 0, so the 1 expected below shows that Reset disables interrupts, besides
// dropping the pending one. The other fields start nonzero to tell cleared from kept.
TEST(CoreMachine, ResetTouchesOnlyPcOpcodeInterruptsAndStopCode) {
  Machine m;
  PowerUp(m);
  m.regs.pc = 0x123;
  m.control.instructionAddress = 0x122;
  m.control.opcode = 0x7F80;
  m.control.intf = 1;
  m.control.stopCode = 2600;
  m.regs.acc = 0x1234;
  m.control.clk = 77;
  m.data[0x10] = 5;
  m.breaks.count = 1;
  Reset(m);
  EXPECT_EQ(m.regs.pc, 0);
  EXPECT_EQ(m.control.instructionAddress, 0);
  EXPECT_EQ(m.control.opcode, 0);
  EXPECT_EQ(m.control.intm, 1);
  EXPECT_EQ(m.control.intf, 0);
  EXPECT_EQ(m.control.stopCode, 0);
  EXPECT_EQ(m.regs.acc, 0x1234);
  EXPECT_EQ(m.control.clk, 77);
  EXPECT_EQ(m.data[0x10], 5);
  EXPECT_EQ(m.breaks.count, 1);
}

// With all five fields at 0 the word is 0x1EFE, the bits that always read as 1. OV adds 0x8000,
// OVM 0x4000, INTM 0x2000, ARP 0x0100 and DP 0x0001.
TEST(CoreMachine, PackStatus) {
  struct Case {
    bool ov;
    int32_t ovm, intm, arp, dp;
    int32_t word;
  };
  const Case cases[] = {
      {false, 0, 0, 0, 0, 0x1EFE},
      {false, 0, 0, 1, 1, 0x1FFF},
      {true, 0, 0, 0, 0, 0x9EFE},
      {false, 1, 0, 0, 0, 0x5EFE},
      {false, 0, 1, 0, 0, 0x3EFE},
      {true, 1, 1, 1, 1, 0xFFFF},
  };
  for (const Case& c : cases) {
    Machine m;
    SetOverflow(m, c.ov);
    m.control.ovm = c.ovm;
    m.control.intm = c.intm;
    m.regs.arp = c.arp;
    m.regs.dp = c.dp;
    EXPECT_EQ(PackStatus(m), c.word) << std::hex << c.word;
  }
}

// The fields start at 1 for the first word and at 0 for the second, so each is seen to be both
// cleared and set.
TEST(CoreMachine, UnpackStatusIgnoresTheFixedBits) {
  Machine m;
  m.control.ovm = 1;
  m.control.intm = 1;
  m.regs.arp = 1;
  m.regs.dp = 1;
  UnpackStatus(m, 0x8000);
  EXPECT_TRUE(Overflow(m));
  EXPECT_EQ(m.breaks.errorFlags, 32);
  EXPECT_EQ(m.control.ovm, 0);
  EXPECT_EQ(m.control.intm, 0);
  EXPECT_EQ(m.regs.arp, 0);
  EXPECT_EQ(m.regs.dp, 0);

  // The 4 stands for an unrelated error that must survive: 36 becomes 4 when OV is cleared, not 0.
  m.breaks.errorFlags = 32 | 4;
  UnpackStatus(m, 0x7FFF & ~0x8000);  // every field bit but OV
  EXPECT_FALSE(Overflow(m));
  EXPECT_EQ(m.breaks.errorFlags, 4) << "only the OV bit of the error flags belongs to the status";
  EXPECT_EQ(m.control.ovm, 1);
  EXPECT_EQ(m.control.intm, 1);
  EXPECT_EQ(m.regs.arp, 1);
  EXPECT_EQ(m.regs.dp, 1);
}

}  // namespace
}  // namespace quarn
