// The board model on the PC bus: lines, memory window, the interrupt through port 7, and time.
#include <gtest/gtest.h>

#include <initializer_list>

#include "board/board.h"
#include "board/card.h"
#include "pc/pc_bus.h"

namespace quarn {
namespace {

constexpr uint16_t kNop = 0x7F80;
constexpr uint16_t kOutPort7 = 0x4F00;  // OUT 0,7
constexpr uint16_t kBranch = 0xF900;

struct Rig {
  PcBus bus;
  Board board;
  int interrupts = 0;
};

void CountInterrupt(void* context) {
  Rig& rig = *static_cast<Rig*>(context);
  ++rig.interrupts;
  outb(rig.bus, kClearInterruptPort, 0);
}

void Load(Board& board, std::initializer_list<uint16_t> words) {
  uint32_t address = 0;
  for (uint16_t word : words) WriteBoardWord(board, address++, word);
}

void Start(PcBus& bus) {
  outb(bus, kClearHoldPort, 0);
  outb(bus, kClearResetPort, 0);
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PowerUpBus(rig.bus);
    PowerUpBoard(rig.board);
    PlugBoard(rig.bus, rig.board);
    SetVector(rig.bus, 0x77, {CountInterrupt, &rig});
  }
  Rig rig;
};

TEST_F(BoardTest, WindowHoldsBoardWordsLowByteFirstAndNothingBeyond) {
  PokeWord(rig.bus, kBoardSegment, 2 * 0x123, 0xBEEF);
  EXPECT_EQ(ReadBoardWord(rig.board, 0x123), 0xBEEF);
  EXPECT_EQ(PeekWord(rig.bus, kBoardSegment, 2 * 0x123), 0xBEEF);
  PokeWord(rig.bus, kBoardSegment, 2 * 0x1000, 0x1234);
  EXPECT_EQ(PeekWord(rig.bus, kBoardSegment, 2 * 0x1000), 0xFFFF);
  EXPECT_EQ(PeekWord(rig.bus, kBoardSegment, 2 * 0xFFF), 0x0000);
  // Outside the window there is no memory at all.
  EXPECT_EQ(PeekWord(rig.bus, 0xC000, 0), 0xFFFF);
}

TEST_F(BoardTest, RunsOnlyWithResetAndHoldBothReleased) {
  Load(rig.board, {kNop, kNop, kBranch, 0x0002});
  EXPECT_EQ(RunBoardSlice(rig.board, 50000), 0u);
  outb(rig.bus, kClearHoldPort, 0);
  EXPECT_EQ(RunBoardSlice(rig.board, 50000), 0u);  // still in reset
  outb(rig.bus, kClearResetPort, 0);
  EXPECT_GT(RunBoardSlice(rig.board, 50000), 0u);
  outb(rig.bus, kSetResetPort, 0);
  EXPECT_EQ(RunBoardSlice(rig.board, 50000), 0u);
}

TEST_F(BoardTest, OutToPort7InterruptsThePcThroughVector77) {
  Load(rig.board, {kNop, kNop, kNop, kOutPort7, kBranch, 0x0004});
  outb(rig.bus, kSlaveMaskPort, 0x00);
  Start(rig.bus);
  AdvanceBoard(rig.bus, rig.board, 50000);
  EXPECT_TRUE(rig.board.interruptLine);
  // Three one-cycle instructions and the OUT, which ends the slice at once.
  EXPECT_GE(rig.board.cycles, 3u);
  EXPECT_LE(rig.board.cycles, 6u);
  ServiceInterrupts(rig.bus);
  EXPECT_EQ(rig.interrupts, 1);
  EXPECT_FALSE(rig.board.interruptLine);
}

TEST_F(BoardTest, ControllerHoldsTheInterruptWhileMaskedOrInService) {
  outb(rig.bus, kSetInterruptPort, 0);
  ServiceInterrupts(rig.bus);
  EXPECT_EQ(rig.interrupts, 0);  // masked at power-up
  outb(rig.bus, kSlaveMaskPort, 0x00);
  ServiceInterrupts(rig.bus);
  EXPECT_EQ(rig.interrupts, 1);
  outb(rig.bus, kSetInterruptPort, 0);
  ServiceInterrupts(rig.bus);
  EXPECT_EQ(rig.interrupts, 1);  // no end of interrupt yet
  outb(rig.bus, kSlaveCommandPort, kEndOfInterrupt);
  outb(rig.bus, kMasterCommandPort, kEndOfInterrupt);
  ServiceInterrupts(rig.bus);
  EXPECT_EQ(rig.interrupts, 2);
}

TEST_F(BoardTest, AStuckProcessorStillPassesTime) {
  Load(rig.board, {kBranch, 0x0000});
  Start(rig.bus);
  const uint64_t first = RunBoardSlice(rig.board, 50000);
  const uint64_t second = RunBoardSlice(rig.board, 50000);
  EXPECT_GT(first, 50000u);  // two cycles for each instruction of the slice, less the first look
  EXPECT_GT(second, 50000u);
  EXPECT_FALSE(rig.board.interruptLine);
}

// A counted wait loop branches to itself until its counter runs out, and then goes on.
TEST_F(BoardTest, ACountedLoopOnItselfRunsOutAndGoesOn) {
  Load(rig.board, {0x7003, 0xF400, 0x0001, kOutPort7, kBranch, 0x0004});  // LARK AR0,3; BANZ $; OUT
  Start(rig.bus);
  RunBoardSlice(rig.board, 50000);
  EXPECT_TRUE(rig.board.interruptLine);
  // LARK one cycle, then four BANZ of two cycles (three taken, one not), then the OUT.
  EXPECT_GE(rig.board.cycles, 9u);
  EXPECT_LE(rig.board.cycles, 11u);
}

TEST_F(BoardTest, LeavingResetStartsFromWordZero) {
  Load(rig.board, {kNop, kOutPort7, kBranch, 0x0002});
  Start(rig.bus);
  RunBoardSlice(rig.board, 50000);
  outb(rig.bus, kClearInterruptPort, 0);
  outb(rig.bus, kSetResetPort, 0);
  outb(rig.bus, kSetHoldPort, 0);
  Start(rig.bus);
  RunBoardSlice(rig.board, 50000);
  EXPECT_TRUE(rig.board.interruptLine);  // the OUT ran again
}

// 200 ns a cycle at 1.19318 MHz: 5000 cycles are one millisecond, 1193.18 ticks.
TEST(BoardTime, CyclesBecomeTimerTicksWithoutLosingFractions) {
  EXPECT_EQ(TimerTicksOfCycles(5000), 1193u);
  EXPECT_EQ(TimerTicksOfCycles(5000000), 1193180u);
  EXPECT_EQ(TimerTicksOfCycles(4), 0u);
  EXPECT_EQ(TimerTicksOfCycles(5), 1u);
}

// The timer as the timed run programs and reads it.
TEST(PcTimer, CountsDownFromFfffWhileTheGateIsOpenAndReadsTheLatch) {
  PcBus bus;
  PowerUpBus(bus);
  outb(bus, kTimerControlPort, 0xB4);
  outb(bus, kSystemControlPort, static_cast<uint8_t>(inb(bus, kSystemControlPort) | 1));
  outb(bus, kTimer2Port, 0xFF);
  outb(bus, kTimer2Port, 0xFF);
  AdvanceTicks(bus, 1190);
  outb(bus, kTimerControlPort, 0x84);
  outb(bus, kTimerControlPort, 0xB4);
  AdvanceTicks(bus, 500);  // the latch keeps the count of the moment it was taken
  const int low = inb(bus, kTimer2Port);
  const int high = inb(bus, kTimer2Port);
  EXPECT_EQ(0xFFFF - (high << 8 | low), 1190);
}

TEST(PcTimer, ReloadsAfterAFullPeriodAndStandsStillWithTheGateShut) {
  PcBus bus;
  PowerUpBus(bus);
  outb(bus, kTimerControlPort, 0xB4);
  outb(bus, kSystemControlPort, 1);
  outb(bus, kTimer2Port, 0xFF);
  outb(bus, kTimer2Port, 0xFF);
  AdvanceTicks(bus, 65535 + 10);
  outb(bus, kSystemControlPort, 0);
  AdvanceTicks(bus, 1000);
  outb(bus, kTimerControlPort, 0x84);
  const int low = inb(bus, kTimer2Port);
  const int high = inb(bus, kTimer2Port);
  EXPECT_EQ(0xFFFF - (high << 8 | low), 10);
}

}  // namespace
}  // namespace quarn
