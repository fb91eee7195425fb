// The board interface: the timed run on the software board, its time text, Clear, and the
// workbench's start-up and exit around them.
#include "workbench/board_interface.h"

#include "board/card.h"
#include "desk_fixture.h"
#include "workbench/frame.h"
#include "workbench/memory_view.h"
#include "workbench/workbench.h"

namespace quarn {
namespace {

using testing::DeskTest;

constexpr uint16_t kBranch = 0xF900;
constexpr uint16_t kOutPort7 = 0x4F00;

TEST(TimeText, TwoSignificantDigitsAndAFourDigitExponent) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, " 0.0E+0000"},     {1190, " 1.0E+0003"}, {1, " 8.4E-0001"},  {12, " 1.0E+0001"},
      {119, " 1.0E+0002"},   {125, " 1.1E+0002"},  {65535, " 5.5E+0004"}, {2380, " 2.0E+0003"},
      {3570000, " 3.0E+0006"},  // three seconds: far past the 16-bit count
  };
  for (const auto& [ticks, text] : cases) EXPECT_EQ(TimeText(ticks), text) << ticks;
}

class BoardRunTest : public DeskTest {
 protected:
  BoardRunTest() {
    InstallBoardInterrupt(desk);
    BoardStop(desk);
    DrawFrame(desk);
  }
  void Load(std::initializer_list<uint16_t> words) {
    uint32_t address = 0;
    for (uint16_t word : words) Poke(address++, word);
  }
};

TEST_F(BoardRunTest, RunEndsOnTheBoardsInterruptAndShowsTheTime) {
  // LARK AR0,255; BANZ $ (256 times, two cycles each); OUT to port 7; B $.
  Load({0x70FF, 0xF400, 0x0001, kOutPort7, kBranch, 0x0004});
  RunBoard(desk);
  // About 515 cycles of 200 ns: some 123 ticks, 103 microseconds.
  EXPECT_EQ(Row(21, 2, 28), " Time :  1.0E+0002 mksec   ");
  EXPECT_FALSE(desk.boardInterrupted);
  EXPECT_TRUE(desk.board.reset);
  EXPECT_TRUE(desk.board.hold);
  EXPECT_FALSE(desk.board.interruptLine);
  EXPECT_GE(desk.board.cycles, 513u);
  EXPECT_LE(desk.board.cycles, 516u);
}

TEST_F(BoardRunTest, TheTimerGivesTheBoardsTimeInTicks) {
  Load({0x70FF, 0xF400, 0x0001, kOutPort7, kBranch, 0x0004});
  const uint16_t ticks = TimedRun(desk);
  EXPECT_EQ(ticks, TimerTicksOfCycles(desk.board.cycles));
  EXPECT_GE(ticks, 122);
  EXPECT_LE(ticks, 123);
}

TEST_F(BoardRunTest, ARunLongerThanTheTimersCountShowsItsWholeTime) {
  // LARK AR1,255; then 256 times: LARK AR0,255, LARP AR0, 256 times four NOPs and BANZ (six
  // cycles), LARP AR1, BANZ; OUT to port 7; B $. Some 394,500 cycles of 200 ns: 78.9 ms, beyond
  // the 65536 ticks (55 ms) after which the timer's count starts again.
  Load({0x71FF, 0x70FF, 0x6880, 0x7F80, 0x7F80, 0x7F80, 0x7F80, 0xF400, 0x0003, 0x6881, 0xF400, 0x0001,
        kOutPort7, kBranch, 0x000D});
  RunBoard(desk);
  EXPECT_EQ(Row(21, 2, 28), " Time :  7.9E+0004 mksec   ");
}

TEST_F(BoardRunTest, AKeyEndsARunThatNeverInterruptsAndIsConsumed) {
  Load({kBranch, 0x0000});
  QueuePause(desk.keys, 3);
  Extended(kKeyDown);
  Keys("\r");
  RunBoard(desk);
  ASSERT_EQ(desk.keys.waiting.size(), 1u);
  EXPECT_EQ(desk.keys.waiting.front(), kKeyEnter);
  EXPECT_EQ(Row(21, 3, 9), "Time : ");
  EXPECT_GT(desk.board.cycles, 0u);
  EXPECT_TRUE(desk.board.reset);
}

TEST_F(BoardRunTest, AnInterruptWhileStoppedOnlySetsTheFlag) {
  outb(desk.bus, kSetInterruptPort, 0);
  ServiceInterrupts(desk.bus);
  EXPECT_TRUE(desk.boardInterrupted);
  EXPECT_FALSE(desk.board.interruptLine);
  // The next run clears the flag first, so it ends on the key and not at once.
  Load({kBranch, 0x0000});
  QueuePause(desk.keys, 2);
  Keys("x");
  RunBoard(desk);
  EXPECT_TRUE(desk.keys.waiting.empty());
  EXPECT_GT(desk.board.cycles, 100000u);
}

TEST_F(BoardRunTest, ClearZeroesTheUpperHalfOnly) {
  for (uint32_t address = 0; address < 0x1000; ++address) Poke(address, 0x5A5A);
  desk.memoryAddress = 0x300;
  ClearBoardMemory(desk);
  for (uint32_t address = 0; address < 0x800; ++address) ASSERT_EQ(Peek(address), 0x5A5A) << address;
  for (uint32_t address = 0x800; address < 0x1000; ++address) ASSERT_EQ(Peek(address), 0) << address;
  EXPECT_EQ(desk.memoryAddress, 0);
  EXPECT_EQ(Row(2, 22, 25), "0000");
  EXPECT_EQ(Row(2, 32, 35), "5A5A");
  EXPECT_EQ(Row(21, 2, 25), std::string(24, ' '));
}

TEST_F(DeskTest, StartUpHoldsTheBoardShowsTheViewAndExitGivesEverythingBack) {
  Poke(0, 0xABCD);
  Keys("\r");
  Extended(kKeyPgDn);
  Keys("\r");
  EXPECT_EQ(RunWorkbench(desk), 0);
  // The home screen as it opened: the frame and the view from address 0, the board held.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(ShownRow(0, 2, 22, 25), "0000");
  EXPECT_EQ(ShownRow(0, 2, 32, 35), "ABCD");
  EXPECT_EQ(ShownRow(0, 1, 1, 1), "\xC9");
  EXPECT_FALSE(shown[0].cursorShown);
  EXPECT_EQ(desk.bus.slaveMask, 0x00);
  // After Quit: a clear screen, shown, the cursor back, vector 0x77 as it was, the board still held.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(ShownRow(-1, row), std::string(80, ' ')) << row;
  EXPECT_TRUE(shown.back().cursorShown);
  EXPECT_FALSE(CursorHidden(desk.bus));
  EXPECT_EQ(GetVector(desk.bus, 0x77).call, nullptr);
  EXPECT_TRUE(desk.board.reset);
  EXPECT_TRUE(desk.board.hold);
}

TEST_F(DeskTest, MenusDispatchAndComeBack) {
  for (uint32_t address = 0; address < 0x1000; ++address) Poke(address, 1);
  Keys("\r");                // home screen: the main menu
  Keys("\r");                // Help: the keyword browser
  Keys("\x1b");              // left at once
  Extended(kKeyDown);
  Extended(kKeyDown);
  Keys("\r");                // Memory
  Extended(kKeyPgDn);
  Keys("\r");                // Clear
  Keys("\x1b");              // back to the main menu
  Keys("\x1b");              // and to the home screen
  Keys("\r");
  Extended(kKeyPgDn);
  Keys("\r");                // Quit
  RunWorkbench(desk);
  EXPECT_EQ(Peek(0x7FF), 1);
  EXPECT_EQ(Peek(0x800), 0);
  EXPECT_EQ(desk.beeps, 0);
  // The browser's screen, the main menu's box still beside it.
  EXPECT_EQ(ShownRow(2, 2, 32, 35), "ABS ");
  EXPECT_EQ(ShownRow(2, 3, 3, 9), "Help   ");
  // The Memory menu opened again after Clear, with the status pane cleared by it.
  // Waits 3 to 7 choose Memory, 8 to 10 Clear; at 11 the Memory menu is open again.
  EXPECT_EQ(ShownRow(11, 3, 3, 9), "Edit   ");
  EXPECT_EQ(ShownRow(11, 9, 3, 9), "Clear  ");
  EXPECT_EQ(ShownRow(11, 21, 2, 28), std::string(27, ' '));
  // Esc in the main menu went back to the home screen, which cleared the menu area.
  EXPECT_EQ(ShownRow(13, 3, 2, 11), std::string(10, ' '));
}

}  // namespace
}  // namespace quarn
