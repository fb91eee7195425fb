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

constexpr uint16_t SRESET = kSetResetPort;
constexpr uint16_t SHOLD = kSetHoldPort;
constexpr uint16_t RINTER = kClearInterruptPort;
constexpr uint16_t RRESET = kClearResetPort;
constexpr uint16_t RHOLD = kClearHoldPort;
constexpr int kBoardVector = 0x77;
// Enough instructions that the slices cost little, few enough that a key is seen at once.
constexpr int64_t kSliceInstructions = 50000;
// A board that cannot go on takes no time to simulate; the wait then paces itself on the keyboard.
constexpr int kIdleWaitMilliseconds = 10;
constexpr double kTicksPerMicrosecond = 1.19;

void InterruptEntry(void* context) { INTAT(*static_cast<Desk*>(context)); }

void DiscardKey(Desk& desk) {
  if (ReadKey(desk) == 0) ReadKey(desk);
}

}  // namespace

uint16_t PeekBoard(Desk& desk, uint32_t address) { return PeekWord(desk.bus, SEG, 2 * address); }

void PokeBoard(Desk& desk, uint32_t address, uint16_t word) { PokeWord(desk.bus, SEG, 2 * address, word); }

void InstallBoardInterrupt(Desk& desk) {
  outb(desk.bus, kSlaveMaskPort, 0x00);
  desk.vector77AtStart = GetVector(desk.bus, kBoardVector);
  SetVector(desk.bus, kBoardVector, {InterruptEntry, &desk});
}

void ReleaseBoardInterrupt(Desk& desk) { SetVector(desk.bus, kBoardVector, desk.vector77AtStart); }

void INTAT(Desk& desk) {
  desk.AAA = 1;
  outb(desk.bus, RINTER, 0);
  outb(desk.bus, kSlaveCommandPort, kEndOfInterrupt);
  outb(desk.bus, kMasterCommandPort, kEndOfInterrupt);
}

void BoardStop(Desk& desk) {
  outb(desk.bus, SRESET, 0);
  outb(desk.bus, SHOLD, 0);
}

void BoardStart(Desk& desk) {
  outb(desk.bus, RHOLD, 0);
  outb(desk.bus, RRESET, 0);
}

std::string TimeText(uint16_t ticks) { return ExponentText(ticks / kTicksPerMicrosecond, 1); }

uint16_t TimedRun(Desk& desk) {
  outb(desk.bus, kTimerControlPort, 0xB4);
  outb(desk.bus, kSystemControlPort, static_cast<uint8_t>(inb(desk.bus, kSystemControlPort) | 0x01));
  outb(desk.bus, kTimer2Port, 0xFF);
  outb(desk.bus, kTimer2Port, 0xFF);
  BoardStart(desk);
  for (;;) {
    AdvanceBoard(desk.bus, desk.board, kSliceInstructions);
    ServiceInterrupts(desk.bus);
    if (desk.AAA == 1) break;
    if (KeyWaiting(desk, desk.board.idle ? kIdleWaitMilliseconds : 0)) break;
  }
  outb(desk.bus, kTimerControlPort, 0x84);
  outb(desk.bus, kTimerControlPort, 0xB4);
  const uint8_t low = inb(desk.bus, kTimer2Port);
  const uint8_t high = inb(desk.bus, kTimer2Port);
  const uint16_t ticks = static_cast<uint16_t>(0xFFFF - (high << 8 | low));
  if (KeyWaiting(desk)) DiscardKey(desk);
  WholeScreen(desk);
  WriteAt(desk, 3, 21, "Time : " + TimeText(ticks) + " mksec ");
  desk.AAA = 0;
  BoardStop(desk);
  return ticks;
}

void RunBoard(Desk& desk) {
  desk.AAA = 0;
  WholeScreen(desk);
  SetTextColour(desk.screen, kTextColour);
  SetBackground(desk.screen, kTextBackground);
  WriteAt(desk, 5, 21, "Wait or press any key");
  TimedRun(desk);
}

void CLEAR(Desk& desk) {
  TEXTWIN(desk, 2, 20, 25, 22);
  WriteAt(desk, 1, 2, "          WORKING");
  for (uint32_t address = 0x800; address <= 0xFFF; ++address) PokeBoard(desk, address, 0);
  TEXTWIN(desk, 2, 20, 25, 22);
  desk.ADRVAR = 0;
  VISIBLE(desk, 0);
}

}  // namespace quarn
