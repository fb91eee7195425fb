// The record's set-up and the few services every screen uses: keys, and the error beep.
#include "workbench/desk.h"

#include <chrono>
#include <thread>

#include "board/card.h"
#include "pc/terminal.h"
#include "workbench/tools.h"

namespace quarn {
namespace {

// Builds the PC with the board plugged in, then links desk.screen and the keyboard to the
// terminal. Drawing reaches the user when a key is awaited or polled for, or at a beep. Both key
// readers show the screen first and turn the end of input into desk.quit.
constexpr auto kBeepPause = std::chrono::milliseconds(500);

}  // namespace

void ShowScreen(Desk& desk) {
  if (desk.shownScreens != nullptr) desk.shownScreens->push_back({desk.screen, !CursorHidden(desk.bus)});
  if (desk.terminal != nullptr) Present(*desk.terminal, desk.screen, !CursorHidden(desk.bus));
}

void PrepareDesk(Desk& desk) {
  PowerUpBus(desk.bus);
  PowerUpBoard(desk.board);
  PlugBoard(desk.bus, desk.board);
  // The pointer is copied here, so desk.terminal must be set before this call.
  desk.keys.terminal = desk.terminal;
  PrepareTools(desk);
}

int ReadKey(Desk& desk) {
  ShowScreen(desk);
  const int key = ReadKey(desk.keys);
  if (key == kEndOfInput) desk.quit = true;
  return key;
}

int ReadCommandKey(Desk& desk, ScreenCell& click) {
  ShowScreen(desk);
  const int key = ReadCommandKey(desk.keys, click);
  if (key == kEndOfInput) desk.quit = true;
  return key;
}

bool KeyWaiting(Desk& desk, int milliseconds) {
  // Presents without recording, so repeated polling adds nothing to shownScreens.
  if (desk.terminal != nullptr) Present(*desk.terminal, desk.screen, !CursorHidden(desk.bus));
  return KeyWaiting(desk.keys, milliseconds);
}

// Keys still queued count as input after the source has ended.
bool InputEnded(const Desk& desk) { return desk.keys.ended && desk.keys.waiting.empty(); }

void Beep(Desk& desk) {
  ++desk.beeps;
  ShowScreen(desk);
  if (desk.terminal == nullptr) return;
  RingBell(*desk.terminal);
  std::this_thread::sleep_for(kBeepPause);
}

}  // namespace quarn
