// The board monitor as built, run on the processor core: what the debugger relies on, word by word.
// Entry 0xF90 puts board words 0xF00 to 0xF8B into the processor and goes on at the address in word
// 0xF95; entry 0xF92 stores the processor into those words and raises the interrupt line (an OUT to
// port 7).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "core/engine.h"
#include "core/machine.h"

namespace quarn {
namespace {

constexpr int kSaveArea = 0xF00;
constexpr int kRegisters = 0xF80;
constexpr int kMonitorEntry = 0xF90;
constexpr int kBreakpointEntry = 0xF92;
constexpr int kStartAddress = 0xF95;

// A processor with the monitor image in place, as the debugger loads it.
Machine BoardWithMonitor() {
  Machine m;
  PowerUp(m);
  std::string image;
  IoError error;
  EXPECT_TRUE(ReadWholeFile(QUARN_BINARY_DIR "/workbench/kordinwb.dat", image, error)) << IoErrorText(error);
  EXPECT_EQ(image.size() % 2, 0u);
  EXPECT_LE(kMonitorEntry + image.size() / 2, 0x1000u);
  for (std::size_t i = 0; i + 1 < image.size(); i += 2)
    m.program[kMonitorEntry + i / 2] =
        static_cast<int16_t>(static_cast<uint8_t>(image[i]) | static_cast<uint8_t>(image[i + 1]) << 8);
  return m;
}

uint16_t Board(const Machine& m, int address) { return static_cast<uint16_t>(m.program[address]); }
void SetBoard(Machine& m, int address, uint16_t word) { m.program[address] = static_cast<int16_t>(word); }

// A data word unlike its neighbours and unlike its address, so a shifted copy shows.
uint16_t DataPattern(int i) { return static_cast<uint16_t>(0x9C00 + i * 0x0101); }

TEST(MonitorTest, StartEntryLoadsEveryRegisterAndDataWordAndGoesOnAtTheStartAddress) {
  Machine m = BoardWithMonitor();
  for (int i = 0; i < 128; ++i) SetBoard(m, kSaveArea + i, DataPattern(i));
  const std::array<uint16_t, 12> registers = {
      0x5678, 0x1234,  // accumulator low, high
      0xA001,          // AR0
      0x0203,          // AR1
      0x8101,          // status: OV, ARP 1, DP 1; OVM and INTM clear
      0x1357, 0x0000,  // product low, high
      0xFFFE,          // T
      0x0111, 0x0222, 0x0333, 0x0444};  // stack, top first
  for (int i = 0; i < 12; ++i) SetBoard(m, kRegisters + i, registers[i]);
  SetBoard(m, kStartAddress, 0x0100);
  SetBoard(m, 0, 0xF900);  // the debugger's branch at the reset entry
  SetBoard(m, 1, kMonitorEntry);
  SetBoard(m, 0x100, 0xF900);  // a branch to itself stops the core right at the start address
  SetBoard(m, 0x101, 0x0100);
  Reset(m);  // as the board leaves reset: PC 0, interrupts disabled

  ASSERT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(m.regs.pc, 0x100);
  EXPECT_EQ(static_cast<uint32_t>(m.regs.acc), 0x12345678u);
  EXPECT_EQ(m.regs.ar[0], 0xA001);
  EXPECT_EQ(m.regs.ar[1], 0x0203);
  EXPECT_EQ(m.regs.arp, 1);
  EXPECT_EQ(m.regs.dp, 1);
  EXPECT_TRUE(Overflow(m));
  EXPECT_EQ(m.control.ovm, 0);
  EXPECT_EQ(m.control.intm, 0);
  EXPECT_EQ(m.regs.t, -2);
  EXPECT_EQ(m.regs.p, 0x1357);
  EXPECT_EQ(m.regs.stack, (std::array<int32_t, 4>{0x111, 0x222, 0x333, 0x444}));
  for (int i = 0; i < 128; ++i) ASSERT_EQ(static_cast<uint16_t>(m.data[i]), DataPattern(i)) << i;
}

TEST(MonitorTest, ProductComesBackSignExtendedFromItsLowWord) {
  // The product can only be set as a product, so a low word with bit 15 set reads back negative.
  Machine m = BoardWithMonitor();
  SetBoard(m, kRegisters + 5, 0x8001);
  SetBoard(m, kStartAddress, 0x0100);
  SetBoard(m, 0, 0xF900);
  SetBoard(m, 1, kMonitorEntry);
  SetBoard(m, 0x100, 0xF900);
  SetBoard(m, 0x101, 0x0100);
  Reset(m);
  ASSERT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(static_cast<uint32_t>(m.regs.p), 0xFFFF8001u);
}

TEST(MonitorTest, BreakpointEntryStoresEveryRegisterAndDataWordThenInterrupts) {
  Machine m = BoardWithMonitor();
  for (int i = 0; i < 128; ++i) m.data[i] = static_cast<int16_t>(DataPattern(i));
  m.regs.acc = static_cast<int32_t>(0x87654321u);
  m.regs.ar = {0x01FF, 0x8080};
  m.regs.arp = 0;
  m.regs.dp = 0;
  m.control.ovm = 1;
  m.control.intm = 1;
  m.regs.p = 0x00ABCDEF;
  m.regs.t = 0x7FFF;
  m.regs.stack = {0x010, 0x020, 0x030, 0x040};
  m.access.stackDepth = 4;
  m.regs.pc = kBreakpointEntry;

  ASSERT_EQ(quarn::Run(m), kStopOutputPending);
  EXPECT_EQ(m.pins.portNumber, 7);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(Board(m, kSaveArea + i), DataPattern(i)) << i;
  const std::array<uint16_t, 12> expected = {
      0x4321, 0x8765,  // accumulator low, high
      0x01FF, 0x8080,  // AR0, AR1
      0x7EFE,          // status as stored: OVM and INTM set, the always-one bits
      0xCDEF, 0x00AB,  // product low, high
      0x7FFF,          // T
      0x0010, 0x0020, 0x0030, 0x0040};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Board(m, kRegisters + i), expected[i]) << i;

  // After the interrupt it waits for the PC to stop the board, without running away.
  m.breaks.stepCount = 1000;
  EXPECT_EQ(quarn::Run(m), kStopStepsExpired);
  EXPECT_GE(m.regs.pc, kMonitorEntry);
  EXPECT_LE(m.regs.pc, 0xFFF);
}

}  // namespace
}  // namespace quarn
