// The menu box and its key loop. The selection never wraps: Down on the last item stays there.
#include "workbench/menu.h"

#include <string>

#include "pc/keys.h"
#include "workbench/frame.h"
#include "workbench/menus.h"

namespace quarn {
namespace {

constexpr std::string_view kTopLine = "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
constexpr std::string_view kSideLine = "\xBA       \xBA";
constexpr std::string_view kBottomLine = "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";

void DrawItems(Desk& desk, const Menu& menu, int selected) {
  for (int item = 1; item <= static_cast<int>(menu.items.size()); ++item) {
    const bool chosen = item == selected;
    SetTextColour(desk.screen, chosen ? kMenuSelectedColour : kMenuItemColour);
    SetBackground(desk.screen, chosen ? kMenuSelectedBackground : kMenuItemBackground);
    WriteAt(desk, 2, item + 1, menu.items[static_cast<size_t>(item - 1)].text);
  }
}

}  // namespace

int16_t ChooseMenuItem(Desk& desk, int kind) {
  const Menu& menu = MenuOf(kind);
  const int count = static_cast<int>(menu.items.size());
  // The largest menu's area is cleared first, so a longer menu drawn before leaves nothing behind.
  OpenPane(desk, kMenuPane);
  OpenPane(desk, {kMenuPane.left, kMenuPane.top, kMenuPane.right, count + 4});
  WriteAt(desk, 1, 1, kTopLine);
  for (int row = 2; row <= count + 2; ++row) WriteAt(desk, 1, row, kSideLine);
  WriteAt(desk, 1, count + 2, kBottomLine);
  int selected = 1;
  for (;;) {
    DrawItems(desk, menu, selected);
    ScreenCell click;
    const int key = ReadCommandKey(desk, click);
    if (key == kKeyEsc || key == kEndOfInput) {
      selected = 0;
      break;
    }
    if (key == kKeyHelp || (key == kKeyMainMenu && kind != kMainMenu)) {
      selected = key == kKeyHelp ? kChoseHelp : kChoseMainMenu;
      break;
    }
    // Item i stands on screen row i + 2, inside the box's sides.
    if (key == kKeyClick && click.column > kMenuPane.left && click.column < kMenuPane.right - 1 &&
        click.row >= kMenuPane.top + 1 && click.row <= kMenuPane.top + count) {
      selected = click.row - kMenuPane.top;
      break;
    }
    if (key == kKeyDown) selected += 1;
    if (key == kKeyUp) selected -= 1;
    if (key == kKeyPgUp) selected = 1;
    if (key == kKeyPgDn) selected = count;
    if (selected < 1) selected = 1;
    if (selected > count) selected = count;
    if (key == kKeyEnter) break;
  }
  EnterPane(desk, kWholeScreen);
  return static_cast<int16_t>(selected);
}

}  // namespace quarn
