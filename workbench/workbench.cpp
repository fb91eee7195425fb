// The run in its order: the board's interrupt before anything can raise it, the board held before
// its memory is shown, then the frame, the view and the home screen, which the main menu returns to.
#include "workbench/workbench.h"

#include <optional>

#include "pc/keys.h"
#include "workbench/board_interface.h"
#include "workbench/help.h"
#include "workbench/frame.h"
#include "workbench/memory_view.h"
#include "workbench/menus.h"

namespace quarn {
namespace {

constexpr uint16_t kAddressMask = 0xFFF;

void StartUp(Desk& desk) {
  // The interrupt line is open and AnswerBoardInterrupt listens on vector 0x77.
  InstallBoardInterrupt(desk);
  desk.boardInterrupted = false;
  BoardStop(desk);                 // from here on the board's memory belongs to the workbench
  OpenPane(desk, kWholeScreen);
  desk.workFile.clear();
  DrawFrame(desk);
  desk.memoryAddress = 0;
  DrawMemoryView(desk, 0);
}

void Exit(Desk& desk) {
  OpenPane(desk, kWholeScreen);
  ShowCursor(desk);
  ShowScreen(desk);                // no key is waited for again, so the cleared screen is shown here
  ReleaseBoardInterrupt(desk);     // the board stays in reset and hold, as every action leaves it
}

}  // namespace

void HomeScreen(Desk& desk) {
  OpenPane(desk, kStatusPane);
  OpenPane(desk, kHomeMenuPane);
  for (;;) {
    ScreenCell click;
    const int key = ReadCommandKey(desk, click);
    if (key == kEndOfInput) return;
    if (key == kKeyEnter || key == kKeyMainMenu) break;
    if (key == kKeyHelp) {
      // Back from the help viewer to the view as it was.
      HelpViewer(desk);
      DrawMemoryView(desk, desk.memoryAddress);
      OpenPane(desk, kStatusPane);
      OpenPane(desk, kHomeMenuPane);
      continue;
    }
    uint16_t address = desk.memoryAddress;
    switch (key) {
      case kKeyHome: address = 0; break;
      case kKeyUp: address = (address - 8) & kAddressMask; break;
      case kKeyDown: address = (address + 8) & kAddressMask; break;
      case kKeyPgUp: address = (address - 128) & kAddressMask; break;
      case kKeyPgDn: address = (address + 128) & kAddressMask; break;
      case kKeyEnd: address = 0xF80; break;
      case kKeyClick: {
        // A click on a word of the view makes it the view's first word.
        const std::optional<uint16_t> word = MemoryViewWordAt(desk, click);
        if (!word) continue;
        address = *word;
        break;
      }
      default: continue;
    }
    desk.memoryAddress = address;
    DrawMemoryView(desk, desk.memoryAddress);
  }
  DrawMemoryView(desk, 0);
  OpenPane(desk, kStatusPane);
}

int RunWorkbench(Desk& desk) {
  StartUp(desk);
  while (!desk.quit) {
    HomeScreen(desk);
    if (desk.quit) break;
    RunMenu(desk, kMainMenu);
  }
  Exit(desk);
  return 0;
}

}  // namespace quarn
