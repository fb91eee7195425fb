// The board's ports and interrupt as the workbench uses them. The timed run drives the software
// board itself in slices between looks at the keyboard, as the board would run on its own; the
// board interrupt is let in after each slice.
#include "workbench/board_interface.h"

#include "board/card.h"
#include "pc/keys.h"
#include "platform/number_text.h"
#include "workbench/frame.h"
#include "workbench/memory_view.h"

namespace quarn {
namespace {

constexpr int kBoardVector = 0x77;
// Enough instructions that the slices cost little, few enough that a key is seen at once.
constexpr int64_t kSliceInstructions = 50000;
// A board that cannot go on takes no time to simulate; the wait then paces itself on the keyboard.
constexpr int kIdleWaitMilliseconds = 10;
constexpr double kTicksPerMicrosecond = 1.19;

void InterruptEntry(void* context) { AnswerBoardInterrupt(*static_cast<Desk*>(context)); }

void DiscardKey(Desk& desk) {
  if (ReadKey(desk) == 0) ReadKey(desk);
}

}  // namespace

uint16_t PeekBoard(Desk& desk, uint32_t address) {
  return PeekWord(desk.bus, kBoardSegment, 2 * address);
}

void PokeBoard(Desk& desk, uint32_t address, uint16_t word) {
  PokeWord(desk.bus, kBoardSegment, 2 * address, word);
}

void InstallBoardInterrupt(Desk& desk) {
  outb(desk.bus, kSlaveMaskPort, 0x00);
  desk.vector77AtStart = GetVector(desk.bus, kBoardVector);
  SetVector(desk.bus, kBoardVector, {InterruptEntry, &desk});
}

void ReleaseBoardInterrupt(Desk& desk) { SetVector(desk.bus, kBoardVector, desk.vector77AtStart); }

void AnswerBoardInterrupt(Desk& desk) {
  desk.boardInterrupted = true;
  outb(desk.bus, kClearInterruptPort, 0);
  outb(desk.bus, kSlaveCommandPort, kEndOfInterrupt);
  outb(desk.bus, kMasterCommandPort, kEndOfInterrupt);
}

void BoardStop(Desk& desk) {
  outb(desk.bus, kSetResetPort, 0);
  outb(desk.bus, kSetHoldPort, 0);
}

void BoardStart(Desk& desk) {
  outb(desk.bus, kClearHoldPort, 0);
  outb(desk.bus, kClearResetPort, 0);
}

std::string TimeText(uint64_t ticks) { return ExponentText(static_cast<double>(ticks) / kTicksPerMicrosecond, 1); }

uint64_t TimedRun(Desk& desk) {
  outb(desk.bus, kTimerControlPort, 0xB4);
  outb(desk.bus, kSystemControlPort, static_cast<uint8_t>(inb(desk.bus, kSystemControlPort) | 0x01));
  outb(desk.bus, kTimer2Port, 0xFF);
  outb(desk.bus, kTimer2Port, 0xFF);
  BoardStart(desk);
  for (;;) {
    AdvanceBoard(desk.bus, desk.board, kSliceInstructions);
    ServiceInterrupts(desk.bus);
    if (desk.boardInterrupted) break;
    if (KeyWaiting(desk, desk.board.idle ? kIdleWaitMilliseconds : 0)) break;
  }
  // The count the timer's port gives back wraps every 65536 ticks (some 55 ms); the timer's own
  // tally of the ticks since the count was loaded does not, so a run of any length shows its time.
  const uint64_t ticks = desk.bus.timer.countedTicks;
  if (KeyWaiting(desk)) DiscardKey(desk);
  EnterPane(desk, kWholeScreen);
  WriteAt(desk, 3, 21, "Time : " + TimeText(ticks) + " mksec ");
  desk.boardInterrupted = false;
  BoardStop(desk);
  return ticks;
}

void RunBoard(Desk& desk) {
  desk.boardInterrupted = false;
  EnterPane(desk, kWholeScreen);
  SetTextColour(desk.screen, kTextColour);
  SetBackground(desk.screen, kTextBackground);
  WriteAt(desk, 5, 21, "Wait or press any key");
  TimedRun(desk);
}

void ClearBoardMemory(Desk& desk) {
  OpenPane(desk, kMemoryStatusPane);
  WriteAt(desk, 1, 2, "          WORKING");
  for (uint32_t address = 0x800; address <= 0xFFF; ++address) PokeBoard(desk, address, 0);
  OpenPane(desk, kMemoryStatusPane);
  desk.memoryAddress = 0;
  DrawMemoryView(desk, 0);
}

}  // namespace quarn
