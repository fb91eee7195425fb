// The register and flag commands: what each shows, what it takes, and what it refuses.
#include <gtest/gtest.h>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Prompt;
using testing::Screen;

// Plays scripted console commands through PlayCommands and compares the whole transcript, then
// reads the machine the session left. A script line is either a command or the answer to the
// question before it, so a missing or extra answer would shift the lines that follow. Most tests
// enter a value and call the command again, because the second display shows what was really
// stored. Starting values that no command typed here could give are set by a function run on the
// machine before the first command.
const std::string kInvalid = ">>> ERROR<<< INVALID INPUT\n";

// The value is shown in eight columns, blank filled on the left. A blank answer keeps 1F, and so
// does the refused XYZ, as the fourth ACC shows.
TEST(RegisterCommands, WideRegistersShowEightDigitsAndKeepTheirValueOnABlankLine) {
  EXPECT_EQ(PlayCommands("ACC\n1F\nACC\n\nACC\nXYZ\nACC\n\n").transcript,
            Prompt("ACC") + Screen({"", "PRESENT ACCUMULATOR VALUE", ">       0", "ENTER NEW VALUE (IN HEX)1F"}) +
                Prompt("ACC") + Screen({"", "PRESENT ACCUMULATOR VALUE", ">      1F", "ENTER NEW VALUE (IN HEX)"}) +
                Prompt("ACC") + Screen({"", "PRESENT ACCUMULATOR VALUE", ">      1F", "ENTER NEW VALUE (IN HEX)XYZ"}) +
                kInvalid +
                Prompt("ACC") + Screen({"", "PRESENT ACCUMULATOR VALUE", ">      1F", "ENTER NEW VALUE (IN HEX)"}));
  // FFFFFFFE fills all eight columns and is taken as a bit pattern, so the top bit is no reason to
  // refuse it.
  EXPECT_EQ(PlayCommands("P\nFFFFFFFE\nP\n\n").transcript,
            Prompt("P") + Screen({"", "PRESENT VALUE OF THE P REGISTER", ">       0", "ENTER NEW VALUE (IN HEX)FFFFFFFE"}) +
                Prompt("P") + Screen({"", "PRESENT VALUE OF THE P REGISTER", ">FFFFFFFE", "ENTER NEW VALUE (IN HEX)"}));
}

// Bit 15 is the sign: 8000 is 32768, stored as 32768 - 65536 = -32768, yet shown again in four
// digits as 8000.
TEST(RegisterCommands, TIsSignExtendedFromSixteenBits) {
  testing::Played played = PlayCommands("T\n8000\nT\n\n");
  EXPECT_EQ(played.transcript,
            Prompt("T") + Screen({"", "PRESENT VALUE OF THE T REGISTER", ">   0", "ENTER NEW VALUE (IN HEX)8000"}) +
                Prompt("T") + Screen({"", "PRESENT VALUE OF THE T REGISTER", ">8000", "ENTER NEW VALUE (IN HEX)"}));
  EXPECT_EQ(played.emu->machine.regs.t, -32768);
  // FFF has bit 15 clear and stays 4095; the sign does not come from the highest digit typed.
  EXPECT_EQ(PlayCommands("T\nFFF\n").emu->machine.regs.t, 0xFFF);
}

TEST(RegisterCommands, OneBitFlagsTakeZeroOrOneOnly) {
  testing::Played played = PlayCommands("DP\n1\nDP\n2\nARP\n\n");
  EXPECT_EQ(played.transcript,
            Prompt("DP") + Screen({"", "PRESENT VALUE OF THE DATA MEMORY PAGE POINTER 0", "ENTER NEW VALUE (0,1)1"}) +
                Prompt("DP") + Screen({"", "PRESENT VALUE OF THE DATA MEMORY PAGE POINTER 1", "ENTER NEW VALUE (0,1)2"}) +
                kInvalid +
                Prompt("ARP") +
                Screen({"", "PRESENT VALUE OF THE AUXILIARY REGISTER POINTER 0", "ENTER NEW VALUE (0,1)"}));
  EXPECT_EQ(played.emu->machine.regs.dp, 1);
  // Each flag command reaches its own flag.
  testing::Played flags = PlayCommands("BIO\n0\nINTF\n1\nINTM\n1\nOVM\n1\nARP\n1\n");
  const Machine& m = flags.emu->machine;
  // BIO is 1 at power-up, so 0 is the answer that proves the command stored something.
  EXPECT_EQ(m.pins.bio, 0);
  EXPECT_EQ(m.control.intf, 1);
  EXPECT_EQ(m.control.intm, 1);
  EXPECT_EQ(m.control.ovm, 1);
  EXPECT_EQ(m.regs.arp, 1);
}

// Unlike DP, an answer of 5 brings no INVALID INPUT line here; the flag still reads 1 afterwards.
TEST(RegisterCommands, OvIsTheOverflowErrorFlag) {
  testing::Played played = PlayCommands("OV\n1\nOV\n5\nOV\n0\n");
  EXPECT_EQ(played.transcript,
            Prompt("OV") + Screen({"", "PRESENT VALUE OF THE OVERFLOW FLAG REGISTER 0", "ENTER NEW VALUE (0,1)1"}) +
                Prompt("OV") + Screen({"", "PRESENT VALUE OF THE OVERFLOW FLAG REGISTER 1", "ENTER NEW VALUE (0,1)5"}) +
                Prompt("OV") + Screen({"", "PRESENT VALUE OF THE OVERFLOW FLAG REGISTER 1", "ENTER NEW VALUE (0,1)0"}));
  // The whole word is compared, so clearing OV must leave no other error bit set either.
  EXPECT_EQ(played.emu->machine.breaks.errorFlags, 0);
  EXPECT_EQ(PlayCommands("OV\n1\n").emu->machine.breaks.errorFlags, kErrorAccOverflow);
}

// 1234 loses its top digit and is shown as 234, in three columns.
TEST(RegisterCommands, PcIsTrimmedToTwelveBitsBeforeItIsShown) {
  testing::Played played = PlayCommands("PC\nFFF\n", [](Machine& m) { m.regs.pc = 0x1234; });
  EXPECT_EQ(played.transcript,
            Prompt("PC") + Screen({"", "PRESENT VALUE FOR PROGRAM COUNTER", ">234",
                                   "ENTER A NEW VALUE FOR THE PROGRAM COUNTER (IN HEX)FFF"}));
  EXPECT_EQ(played.emu->machine.regs.pc, 0xFFF);
}

TEST(RegisterCommands, ClockCounterMovesTheTimedInterruptDueTime) {
  testing::Played played = PlayCommands("CC\n100\n", [](Machine& m) { m.timed.period = 0x10; });
  EXPECT_EQ(played.transcript,
            Prompt("CC") + Screen({"", "PRESENT VALUE FOR CLOCK COUNTER", ">       0",
                                   "ENTER A NEW VALUE FOR THE CLOCK COUNTER (IN HEX)100"}));
  EXPECT_EQ(played.emu->machine.control.clk, 0x100);
  // The due time is the new clock plus the period: 100 + 10 = 110, in hexadecimal.
  EXPECT_EQ(played.emu->machine.timed.dueTime, 0x110);
}

TEST(RegisterCommands, AuxiliaryRegistersRepeatUntilMinus) {
  // The answer 7 leads to AR0 although it is odd, so the low bit does not choose the register.
  testing::Played played = PlayCommands("AR\n1\nFFFF\n7\n\n-\n");
  const std::string question = "ENTER THE AUXILIARY REGISTER NUMBER (0 OR 1) OR ENTER   \"-\" TO TERMINATE";
  EXPECT_EQ(played.transcript,
            Prompt("AR") + Screen({"", question + "1", "AR1 =    0", "ENTER NEW VALUE (IN HEX)FFFF",
                                   "", question + "7", "AR0 =    0", "ENTER NEW VALUE (IN HEX)",
                                   "", question + "-"}));
  EXPECT_EQ(played.emu->machine.regs.ar[1], 0xFFFF);  // a register of 16 bits, not -1
  EXPECT_EQ(played.emu->machine.regs.ar[0], 0);
}

TEST(RegisterCommands, StackLevelsOneByOneUntilMinus) {
  // A level is trimmed to twelve bits even when its answer is blank: 1ABC becomes ABC. The minus
  // at level 2 leaves 6 there and 7 below it untouched.
  testing::Played played = PlayCommands("SK\n\n12\n-\n", [](Machine& m) { m.regs.stack = {0x1ABC, 5, 6, 7}; });
  const std::string prompt = "ENTER NEW VALUE (IN HEX) OR \"-\" TO TERMINATE";
  EXPECT_EQ(played.transcript,
            Prompt("SK") + Screen({"", "TOP OF STACK - 0", ">ABC", prompt, "TOP OF STACK - 1", ">  5", prompt + "12",
                                   "TOP OF STACK - 2", ">  6", prompt + "-"}));
  EXPECT_EQ(played.emu->machine.regs.stack, (std::array<int32_t, 4>{0xABC, 0x12, 6, 7}));
}

}  // namespace
}  // namespace quarn
