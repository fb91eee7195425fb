// Short programs run to a stop, where the sequence matters more than any one instruction.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "core/tests/core_fixture.h"

namespace quarn {
namespace {

using testing::MachineWith;

void Place(Machine& m, int origin, std::initializer_list<uint16_t> words) {
  for (uint16_t word : words) m.program[origin++] = static_cast<int16_t>(word);
}

// Sixteen conditional subtracts divide; a MAR between them lets the SUBC wait run out.
TEST(CorePrograms, DivisionBySubc) {
  Machine m = MachineWith({
      0x2010,          // 00 LAC  >10       dividend
      0x700F,          // 01 LARK AR0,15
      0x6411,          // 02 SUBC >11       divisor
      0x6888,          // 03 MAR  *
      0xF400, 0x0002,  // 04 BANZ >02
      0x5012,          // 06 SACL >12       quotient
      0x5813,          // 07 SACH >13       remainder
      0xF900, 0x0008,  // 08 B    >08
  });
  m.data[0x10] = 100;
  m.data[0x11] = 7;
  EXPECT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(m.data[0x12], 14);
  EXPECT_EQ(m.data[0x13], 2);
  EXPECT_EQ(m.regs.pc, 8);
  EXPECT_EQ(m.control.clk, 2 + 16 * (1 + 1 + 2) + 2 + 1);
}

// A dot product with a constant coefficient: LTA adds the product of the round before.
TEST(CorePrograms, MultiplyAccumulateLoop) {
  Machine m = MachineWith({
      0x7003,          // 00 LARK AR0,3       rounds - 1
      0x7120,          // 01 LARK AR1,>20     the samples
      0x7F89,          // 02 ZAC
      0x8000,          // 03 MPYK 0
      0x6881,          // 04 MAR  *,AR1
      0x6CA0,          // 05 LTA  *+,AR0
      0x6D10,          // 06 MPY  >10
      0xF400, 0x0004,  // 07 BANZ >04
      0x7F8F,          // 09 APAC
      0x5040,          // 0A SACL >40
      0xF900, 0x000B,  // 0B B    >0B
  });
  for (int i = 0; i < 4; ++i) m.data[0x20 + i] = static_cast<int16_t>(i + 1);
  m.data[0x10] = 3;
  EXPECT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(m.data[0x40], 3 * (1 + 2 + 3 + 4));
  EXPECT_EQ(m.regs.ar[1], 0x24);
  EXPECT_EQ(m.regs.ar[0], 0x1FF);
  EXPECT_EQ(m.control.clk, 4 + 4 * (1 + 1 + 1 + 2) + 2 + 1);
}

// Two timed interrupts served by a routine that ends with EINT and RET, reacting to the engine's
// stops as the command interpreter does.
TEST(CorePrograms, TimedInterruptsServedByARoutine) {
  Machine m = MachineWith({0xF900, 0x0010, 0xF900, 0x0020});  // B >10 (start)   B >20 (vector)
  Place(m, 0x10, {0x7F82, 0x7F80, 0xF900, 0x0011});           // EINT   NOP   B >11
  Place(m, 0x20, {0x2031, 0x0032, 0x5031, 0x7F82, 0x7F8D});   // LAC >31  ADD >32  SACL >31  EINT  RET
  m.data[0x32] = 1;
  m.timed = {.period = 10, .repeatCount = 2, .dueTime = 10, .active = 1};
  m.breaks.stepCount = 200;
  int32_t stop = 0;
  int requests = 0;
  while ((stop = quarn::Run(m)) == kStopTimedInterrupt) {
    ++requests;
    m.control.intf = 1;
    m.timed.dueTime = m.control.clk + m.timed.period;
    if (--m.timed.repeatCount <= 0) m.timed.active = 0;
  }
  EXPECT_EQ(stop, kStopStepsExpired);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(m.data[0x31], 2);
  EXPECT_EQ(m.access.stackDepth, 0);
  EXPECT_EQ(m.control.intm, 0);
  EXPECT_EQ(m.breaks.errorFlags, 0);
}

// Reset keeps everything but where execution starts, so a program can simply be run again.
TEST(CorePrograms, RunAgainAfterReset) {
  Machine m = MachineWith({0x2010, 0x0011, 0x5012, 0xF900, 0x0003});  // LAC  ADD  SACL  B *
  m.data[0x10] = 5;
  m.data[0x11] = 6;
  EXPECT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(m.data[0x12], 11);
  const int32_t clk = m.control.clk;
  m.data[0x10] = 1;
  Reset(m);
  EXPECT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(m.data[0x12], 7);
  EXPECT_EQ(m.control.clk, 2 * clk) << "the clock is not reset";
  EXPECT_EQ(m.control.intm, 1);
}

// A word that has run once is run as it now stands, whether TBLW rewrote it during a run or a command
// between runs. Each run first goes down a slide of NOPs at >100, long enough for the engine to be in
// its stride, and branches from its end to the program.
TEST(CorePrograms, RewrittenWordsRunAsTheyNowStand) {
  Machine m = MachineWith({
      0x7E03,          // 00 LACK 3
      0x7D10,          // 01 TBLW >10        program word 3 = data word >10
      0x7F80,          // 02 NOP
      0x7E01,          // 03 LACK 1          rewritten
      0x5011,          // 04 SACL >11
      0xF900, 0x0005,  // 05 B    *
  });
  for (int address = 0x100; address < 0x180; ++address) m.program[address] = 0x7F80;
  Place(m, 0x180, {0xF900, 0x0002});  // B >02
  m.data[0x10] = 0x7E07;              // LACK 7
  const auto runFromTheSlide = [&m](const KeyHook& key = {}) {
    m.regs.pc = 0x100;
    return quarn::Run(m, key);
  };
  EXPECT_EQ(runFromTheSlide(), kStopBranchToSelf);
  EXPECT_EQ(m.data[0x11], 1);

  m.program[0x181] = 0x0000;  // from the slide to the TBLW
  EXPECT_EQ(runFromTheSlide(), kStopBranchToSelf);
  EXPECT_EQ(m.program[3], 0x7E07);
  EXPECT_EQ(m.data[0x11], 7) << "TBLW rewrote the word";

  m.program[0x181] = 0x0002;
  m.program[3] = 0x7E05;  // LACK 5, as a memory command writes it
  EXPECT_EQ(runFromTheSlide(), kStopBranchToSelf);
  EXPECT_EQ(m.data[0x11], 5) << "the command rewrote the word";

  m.program[6] = 0x0004;  // the branch now goes back to the SACL; a key ends the loop
  int polls = 0;
  const KeyHook secondPoll{[](void* context) { return ++*static_cast<int*>(context) == 2; }, &polls};
  EXPECT_EQ(runFromTheSlide(secondPoll), kStopKeyPressed) << "the branch's new target was taken";
  // 128 NOPs, B, NOP, LACK, then SACL and B by turns: the 4096th instruction is a SACL.
  EXPECT_EQ(m.control.instructionAddress, 4);
  EXPECT_EQ(m.regs.pc, 5);
}

}  // namespace
}  // namespace quarn
