// The data, arithmetic and logic instructions one at a time: the state before, the words, the state
// after. Each case runs one instruction with a step count of 1 (a multiply takes the instruction
// after it along, which here is the word 0x0000, an ADD of data word 0, itself 0).
#include <gtest/gtest.h>

#include <vector>

#include "core/tests/core_fixture.h"

namespace quarn {
namespace {

using testing::MachineWith;
using testing::Step;
using testing::Word32;

// The register state a case starts from and the state it must end in. A field that a row leaves
// out is 0, both when it is loaded and when it is compared, so a register the instruction should
// preserve has to be named in `before` and again in `after`. Designated initialisers must follow
// the order of declaration here, so reordering the fields breaks the rows.
struct Registers {
  int32_t acc = 0;
  int32_t p = 0;
  int32_t t = 0;
  int32_t ov = 0;
  int32_t ovm = 0;
  int32_t intm = 0;
  int32_t dp = 0;
  int32_t arp = 0;
  int32_t ar0 = 0;
  int32_t ar1 = 0;
};

// `address` indexes data memory directly and knows nothing of pages: offset 5 is word 5 in page 0
// and word 133 (128 + 5) in page 1.
struct DataWord {
  int address;
  int32_t value;  // 16-bit pattern
};

// One row of a table. The defaults at the end fit an instruction of one word and one cycle that
// uses up its step count; rows that differ append stop, PC and clock after `check`. `check` is
// compared in every case, so {0, 0} is a real expectation too: data word 0 must still be 0.
struct Case {
  const char* name;
  std::vector<uint16_t> code;
  Registers before;
  std::vector<DataWord> data;
  Registers after;
  DataWord check;       // a data word that must hold this afterwards
  int32_t stop = kStopStepsExpired;
  int32_t pc = 1;
  int32_t clk = 1;
};

// Overwrites the registers that PowerUp has set, so it has to come after it. OV goes through
// SetOverflow because it is kept as a bit of the error flags and not as a field of its own. The
// auxiliary registers are given as unsigned 16-bit values (0xABCD), T as a signed one (-1).
void Apply(Machine& m, const Registers& r) {
  m.regs.acc = r.acc;
  m.regs.p = r.p;
  m.regs.t = r.t;
  SetOverflow(m, r.ov != 0);
  m.control.ovm = r.ovm;
  m.control.intm = r.intm;
  m.regs.dp = r.dp;
  m.regs.arp = r.arp;
  m.regs.ar = {r.ar0, r.ar1};
}

// Each case gets a fresh machine, so no row depends on the one before it. The code goes in from
// word 0 and PC is left as PowerUp set it, which is why the expected PC of a one-word instruction
// is 1. The checks are EXPECTs, so one failing register does not hide the others, and the trace
// names the row.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    PowerUp(m);
    for (std::size_t i = 0; i < c.code.size(); ++i) m.program[i] = static_cast<int16_t>(c.code[i]);
    Apply(m, c.before);
    for (const DataWord& word : c.data) m.data[word.address] = static_cast<int16_t>(word.value);
    EXPECT_EQ(Step(m), c.stop);
    EXPECT_EQ(m.regs.acc, c.after.acc);
    EXPECT_EQ(m.regs.p, c.after.p);
    EXPECT_EQ(m.regs.t, c.after.t);
    EXPECT_EQ(Overflow(m) ? 1 : 0, c.after.ov);
    EXPECT_EQ(m.control.ovm, c.after.ovm);
    EXPECT_EQ(m.control.intm, c.after.intm);
    EXPECT_EQ(m.regs.dp, c.after.dp);
    EXPECT_EQ(m.regs.arp, c.after.arp);
    EXPECT_EQ(m.regs.ar[0], c.after.ar0);
    EXPECT_EQ(m.regs.ar[1], c.after.ar1);
    // Program and data words are stored signed while the tables write bit patterns: 0x8000 is held
    // as -32768, and only after both casts do the two sides agree.
    EXPECT_EQ(static_cast<uint16_t>(m.data[c.check.address]), static_cast<uint16_t>(c.check.value));
    EXPECT_EQ(m.regs.pc, c.pc);
    EXPECT_EQ(m.control.clk, c.clk);
  }
}

// The shift works on the sign-extended word: 0x8000 is -32768, and shifted by 15 it gives
// 0xC0000000. The overflow rows come in pairs, since OVM decides the result but not the flag:
// 0x7FFFFFFF + 1 wraps to 0x80000000 without it and stays at 0x7FFFFFFF with it, and OV is set
// both times. OV is sticky, so an addition that fits must not clear it.
TEST(CoreInstructions, AddSubtractAndLoadWithShifts) {
  RunCases({
      {"ADD sign-extends before shifting", {0x0F05}, {}, {{5, 0x8000}}, {.acc = Word32(0xC0000000)}, {5, 0x8000}},
      {"ADD wraps without OVM", {0x0005}, {.acc = 0x7FFFFFFF}, {{5, 1}},
       {.acc = Word32(0x80000000), .ov = 1}, {5, 1}},
      {"ADD saturates with OVM", {0x0005}, {.acc = 0x7FFFFFFF, .ovm = 1}, {{5, 1}},
       {.acc = 0x7FFFFFFF, .ov = 1, .ovm = 1}, {5, 1}},
      {"ADD saturates downwards", {0x0005}, {.acc = Word32(0x80000000), .ovm = 1}, {{5, 0xFFFF}},
       {.acc = Word32(0x80000000), .ov = 1, .ovm = 1}, {5, 0xFFFF}},
      {"ADD without overflow leaves OV set", {0x0005}, {.acc = 1, .ov = 1}, {{5, 2}}, {.acc = 3, .ov = 1}, {5, 2}},
      {"SUB with shift 4", {0x1405}, {.acc = 0x100}, {{5, 1}}, {.acc = 0xF0}, {5, 1}},
      {"SUB overflows", {0x1005}, {.acc = Word32(0x80000000)}, {{5, 1}}, {.acc = 0x7FFFFFFF, .ov = 1}, {5, 1}},
      {"SUB saturates downwards with OVM", {0x1005}, {.acc = Word32(0x80000000), .ovm = 1}, {{5, 1}},
       {.acc = Word32(0x80000000), .ov = 1, .ovm = 1}, {5, 1}},
      {"SUB of a negative word saturates upwards with OVM", {0x1005}, {.acc = 0x7FFFFFFF, .ovm = 1}, {{5, 0xFFFF}},
       {.acc = 0x7FFFFFFF, .ov = 1, .ovm = 1}, {5, 0xFFFF}},
      {"LAC shift 15", {0x2F05}, {}, {{5, 0x7FFF}}, {.acc = 0x3FFF8000}, {5, 0x7FFF}},
      {"LAC of a negative word", {0x2405}, {.acc = 77}, {{5, 0xFFFF}}, {.acc = -16}, {5, 0xFFFF}},
      {"LAC never sets OV", {0x2F05}, {}, {{5, 0x8000}}, {.acc = Word32(0xC0000000)}, {5, 0x8000}},
      {"ADDH adds to the upper half", {0x6005}, {.acc = 0x1234}, {{5, 1}}, {.acc = 0x11234}, {5, 1}},
      {"ADDH overflows", {0x6005}, {.acc = 0x7FFF0000}, {{5, 1}}, {.acc = Word32(0x80000000), .ov = 1}, {5, 1}},
      {"ADDS does not sign-extend", {0x6105}, {}, {{5, 0x8000}}, {.acc = 0x8000}, {5, 0x8000}},
      {"SUBH can overflow like SUB", {0x6205}, {.acc = Word32(0x80000000)}, {{5, 1}},
       {.acc = 0x7FFF0000, .ov = 1}, {5, 1}},
      {"SUBS does not sign-extend", {0x6305}, {}, {{5, 0x8000}}, {.acc = Word32(0xFFFF8000)}, {5, 0x8000}},
      {"ZALH clears the lower half", {0x6505}, {.acc = 0x12345678}, {{5, 0xABCD}}, {.acc = Word32(0xABCD0000)},
       {5, 0xABCD}},
      {"ZALS clears the upper half", {0x6605}, {.acc = 0x12345678}, {{5, 0x8001}}, {.acc = 0x8001}, {5, 0x8001}},
      {"APAC", {0x7F8F}, {.acc = 1, .p = 2}, {}, {.acc = 3, .p = 2}, {0, 0}},
      {"SPAC", {0x7F90}, {.acc = 1, .p = 2}, {}, {.acc = -1, .p = 2}, {0, 0}},
      {"SPAC overflows", {0x7F90}, {.acc = Word32(0x80000000), .p = 1}, {},
       {.acc = 0x7FFFFFFF, .p = 1, .ov = 1}, {0, 0}},
      {"PAC", {0x7F8E}, {.p = 0x12345678}, {}, {.acc = 0x12345678, .p = 0x12345678}, {0, 0}},
      {"ZAC", {0x7F89}, {.acc = -9}, {}, {}, {0, 0}},
      {"LACK takes the low byte", {0x7EFF}, {.acc = -9}, {}, {.acc = 0xFF}, {0, 0}},
  });
}

// The most negative value has no positive counterpart in 32 bits. Unlike the additions above, only
// the row without OVM expects OV; the saturating one expects it to stay 0.
TEST(CoreInstructions, AbsoluteValue) {
  RunCases({
      {"ABS negates", {0x7F88}, {.acc = -5}, {}, {.acc = 5}, {0, 0}},
      {"ABS of a positive value", {0x7F88}, {.acc = 5}, {}, {.acc = 5}, {0, 0}},
      {"ABS of zero", {0x7F88}, {}, {}, {}, {0, 0}},
      {"ABS of the most negative value sets OV", {0x7F88}, {.acc = Word32(0x80000000)}, {},
       {.acc = Word32(0x80000000), .ov = 1}, {0, 0}},
      {"ABS of the most negative value saturates with OVM", {0x7F88}, {.acc = Word32(0x80000000), .ovm = 1}, {},
       {.acc = 0x7FFFFFFF, .ovm = 1}, {0, 0}},
  });
}

// SACH shifts the whole accumulator before taking its upper half: 0x12345678 shifted by 4 is
// 0x23456780, so 0x2345 is stored. The two indirect rows fix the order of access and update: SAR
// stores the old 5 and leaves 6 in AR0, while LAR's loaded 0x42 wins over the incremented address.
// A direct SST goes to word 133 even with DP at 0.
TEST(CoreInstructions, StoresAndAuxiliaryRegisters) {
  RunCases({
      {"SACL", {0x5005}, {.acc = 0x12345678}, {}, {.acc = 0x12345678}, {5, 0x5678}},
      {"SACH shift 0", {0x5805}, {.acc = 0x12345678}, {}, {.acc = 0x12345678}, {5, 0x1234}},
      {"SACH shift 1", {0x5905}, {.acc = 0x12345678}, {}, {.acc = 0x12345678}, {5, 0x2468}},
      {"SACH shift 4 loses the top bits", {0x5C05}, {.acc = 0x12345678}, {}, {.acc = 0x12345678}, {5, 0x2345}},
      {"SAR AR1", {0x3105}, {.ar1 = 0xABCD}, {}, {.ar1 = 0xABCD}, {5, 0xABCD}},
      {"SAR writes AR0 as it was before its own update", {0x30A8}, {.ar0 = 5}, {}, {.ar0 = 6}, {5, 5}},
      {"LAR AR0", {0x3805}, {}, {{5, 0xFFFF}}, {.ar0 = 0xFFFF}, {5, 0xFFFF}},
      {"LAR overwrites its own indirect update", {0x38A8}, {.ar0 = 5}, {{5, 0x42}}, {.ar0 = 0x42}, {5, 0x42}},
      {"LARK AR1", {0x71FF}, {.ar1 = 0x1234}, {}, {.ar1 = 0xFF}, {0, 0}},
      {"DMOV", {0x6905}, {}, {{5, 0x1234}}, {}, {6, 0x1234}},
      {"SST in page 0 stores into page 1", {0x7C05}, {}, {}, {}, {133, 0x1EFE}},
      {"SST of every field", {0x7C05}, {.ov = 1, .ovm = 1, .intm = 1, .dp = 1, .arp = 1}, {},
       {.ov = 1, .ovm = 1, .intm = 1, .dp = 1, .arp = 1}, {133, 0xFFFF}},
      {"SST indirect ignores the page", {0x7C88}, {.ar0 = 7}, {}, {.ar0 = 7}, {7, 0x1EFE}},
  });
}

// MPYK's constant is 13 bits and signed, so 0x9000 carries -4096 and 0x8FFF carries 4095. LTA and
// LTD add the P of an earlier multiply, 1 + 2 = 3, and leave P alone. The 8000 X 8000 row keeps
// the default PC and clock of 1: the error break stops the run before the following ADD is
// executed.
TEST(CoreInstructions, MultiplyAndTRegister) {
  // A multiply is never separated from the instruction after it, so these run two instructions.
  RunCases({
      {"LT sign-extends", {0x6A05}, {}, {{5, 0xFFFF}}, {.t = -1}, {5, 0xFFFF}},
      {"LTA", {0x6C05}, {.acc = 1, .p = 2}, {{5, 7}}, {.acc = 3, .p = 2, .t = 7}, {5, 7}},
      {"LTD moves the word on", {0x6B05}, {.acc = 1, .p = 2}, {{5, 7}}, {.acc = 3, .p = 2, .t = 7}, {6, 7}},
      {"MPY", {0x6D05}, {.t = -2}, {{5, 3}}, {.p = -6, .t = -2}, {5, 3}, kStopStepsExpired, 2, 2},
      {"MPYK with bit 12 set is negative", {0x9000}, {.t = 2}, {}, {.p = -8192, .t = 2}, {0, 0},
       kStopStepsExpired, 2, 2},
      {"MPYK of the largest constant", {0x8FFF}, {.t = -1}, {}, {.p = -4095, .t = -1}, {0, 0},
       kStopStepsExpired, 2, 2},
      {"MPY 8000 X 8000 stops on the error", {0x6D05}, {.t = -32768}, {{5, 0x8000}},
       {.p = Word32(0xC0000000), .t = -32768}, {5, 0x8000}, kStopErrorBreak},
  });
}

// LST finds its operand with the DP in force before the load: with DP at 1 it reads word 133, and
// only then does the 0x8000 found there set DP to 0. In 0x0101 bit 8 becomes ARP and bit 0 DP, and
// the clear top bit takes OV away.
TEST(CoreInstructions, LogicAndStatus) {
  RunCases({
      {"XOR keeps the upper half", {0x7805}, {.acc = 0x1234FFFF}, {{5, 0x0F0F}}, {.acc = 0x1234F0F0}, {5, 0x0F0F}},
      {"AND clears the upper half", {0x7905}, {.acc = 0x1234FFFF}, {{5, 0x0F0F}}, {.acc = 0x0F0F}, {5, 0x0F0F}},
      {"OR keeps the upper half", {0x7A05}, {.acc = 0x12340000}, {{5, 0x8001}}, {.acc = 0x12348001}, {5, 0x8001}},
      {"LST of 0x8000", {0x7B05}, {.ovm = 1, .intm = 1, .dp = 1, .arp = 1}, {{133, 0x8000}}, {.ov = 1},
       {133, 0x8000}},
      {"LST from page 1 sets ARP and DP", {0x7B05}, {.ov = 1, .dp = 1}, {{133, 0x0101}}, {.dp = 1, .arp = 1},
       {133, 0x0101}},
      {"LDPK", {0x6E01}, {}, {}, {.dp = 1}, {0, 0}},
      {"LDP takes bit 0", {0x6F05}, {}, {{5, 3}}, {.dp = 1}, {5, 3}},
      {"SOVM", {0x7F8B}, {}, {}, {.ovm = 1}, {0, 0}},
      {"ROVM", {0x7F8A}, {.ovm = 1}, {}, {}, {0, 0}},
      {"DINT", {0x7F81}, {}, {}, {.intm = 1}, {0, 0}},
      {"EINT", {0x7F82}, {.intm = 1}, {}, {}, {0, 0}},
      {"NOP", {0x7F80}, {.acc = 4}, {}, {.acc = 4}, {0, 0}},
  });
}

// The operand is shifted by 15 and subtracted. With 16 and 2 the difference 16 - 0x10000 is
// negative, so ACC is just doubled to 32; 0x20000 - 0x10000 leaves 0x10000, which is doubled with
// 1 added. The warnings come after the step is done, so PC and clock have moved on: 16 + 0x8000 is
// 0x8010, giving 0x10021.
TEST(CoreInstructions, ConditionalSubtract) {
  RunCases({
      {"SUBC when the difference is negative", {0x6405}, {.acc = 16}, {{5, 2}}, {.acc = 32}, {5, 2}},
      {"SUBC when the difference is not negative", {0x6405}, {.acc = 0x20000}, {{5, 2}}, {.acc = 0x20001}, {5, 2}},
      {"SUBC warns of a negative operand after completing", {0x6405}, {.acc = 16}, {{5, 0xFFFF}},
       {.acc = 0x10021}, {5, 0xFFFF}, kStopSubcNegative},
      {"SUBC warns of a negative accumulator", {0x6405}, {.acc = -2}, {{5, 1}}, {.acc = -4}, {5, 1},
       kStopSubcNegative},
  });
}

// An illegal word leaves PC on itself and costs no cycle, so whoever handles the stop can still
// see which word it was, and running again without moving PC would meet it again.
TEST(CoreInstructions, IllegalWordsStopWithoutExecuting) {
  for (uint16_t word : {0x3200, 0x3A00, 0x5100, 0x5A00, 0x7200, 0x7700, 0x7F83, 0x7F9E, 0x7FFF, 0xA000, 0xE123,
                        0xF000, 0xF300, 0xF700}) {
    SCOPED_TRACE(word);
    Machine m = MachineWith({word});
    m.regs.acc = 5;
    EXPECT_EQ(Step(m), kStopIllegalOpcode);
    EXPECT_EQ(m.regs.pc, 0);
    EXPECT_EQ(m.control.clk, 0);
    EXPECT_EQ(m.regs.acc, 5);
    EXPECT_EQ(m.control.opcode, static_cast<int16_t>(word)) << "the word is fetched, sign-extended";
  }
}

// Word 5 holds a decoy: if the page were ignored, ACC would end as 1 instead of 42.
TEST(CoreInstructions, DataPageSelectsTheDirectAddress) {
  Machine m = MachineWith({0x2005});  // LAC >05
  m.regs.dp = 1;
  m.data[133] = 42;
  m.data[5] = 1;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.regs.acc, 42);
}

}  // namespace
}  // namespace quarn
