// The menu tree. A submenu's item is the submenu's own loop; Esc there returns to the menu that
// opened it.
#include "workbench/menus.h"

#include <array>

#include "workbench/board_interface.h"
#include "workbench/debugger.h"
#include "workbench/frame.h"
#include "workbench/generator.h"
#include "workbench/graph.h"
#include "workbench/help.h"
#include "workbench/memory_editor.h"
#include "workbench/memory_view.h"
#include "workbench/menu.h"
#include "workbench/tools.h"

namespace quarn {
namespace {

After Quit(Desk& desk) {
  desk.quit = true;
  return After::kLeave;
}

template <int kKind>
After Submenu(Desk& desk) {
  RunMenu(desk, kKind);
  return After::kStay;
}

template <void (*kAction)(Desk&)>
After Then(Desk& desk) {
  kAction(desk);
  return After::kStay;
}

// The main menu comes back with the memory view from address 0 and an empty status pane; so does
// any menu after the help viewer.
void MainMenuAgain(Desk& desk) {
  DrawMemoryView(desk, 0);
  OpenPane(desk, kStatusPane);
}

constexpr std::array<MenuItem, 6> kMainItems = {{
    {"Help   ", Then<HelpViewer>},
    {"Text   ", Submenu<kTextMenu>},
    {"Memory ", Submenu<kMemoryMenu>},
    {"GenSig ", Submenu<kGenSigMenu>},
    {"User   ", Then<UserItem>},
    {"Quit   ", Quit},
}};

constexpr std::array<MenuItem, 7> kTextItems = {{
    {"File   ", Then<FileItem>},
    {"Editing", Then<EditingItem>},
    {"Listing", Then<ListingItem>},
    {"Control", Then<ControlItem>},
    {"Compile", Then<CompileItem>},
    {"Linker ", Then<LinkerItem>},
    {"Sim    ", Then<SimItem>},
}};

constexpr std::array<MenuItem, 6> kDebugItems = {{
    {"Listing", DebugListing},
    {"EditQRX", EditQRX},
    {"LoadQRX", LoadQRX},
    {"SaveQRX", SaveQRX},
    {"Run QRX", RunQRX},
    {"ZeroQRX", ZeroQRX},
}};

constexpr std::array<MenuItem, 3> kGenSigItems = {{
    {"AM     ", Then<AmItem>},
    {"FM     ", Then<FmItem>},
    {"LFM    ", Then<LfmItem>},
}};

constexpr std::array<MenuItem, 7> kMemoryItems = {{
    {"Edit   ", Then<EditMemory>},
    {"Load   ", Then<LoadMemory>},
    {"Save   ", Then<SaveMemory>},
    {"Graph  ", Then<GraphMemory>},
    {"Run    ", Then<RunBoard>},
    {"Debug  ", Submenu<kDebugMenu>},
    {"Clear  ", Then<ClearBoardMemory>},
}};

// Kind 3 is not used; its row keeps the kinds and the indices equal.
constexpr std::array<Menu, 6> kMenus = {{
    {kMainMenu, kMainItems, nullptr, MainMenuAgain, nullptr},
    {kTextMenu, kTextItems, TextMenuOpens, nullptr, nullptr},
    // The debugger screen opens before the menu every time; Esc brings the frame back.
    {kDebugMenu, kDebugItems, DebuggerScreen, nullptr, LeaveDebugger},
    {3, {}, nullptr, nullptr, nullptr},
    {kGenSigMenu, kGenSigItems, nullptr, nullptr, nullptr},
    {kMemoryMenu, kMemoryItems, nullptr, nullptr, nullptr},
}};

// MenuOf finds a menu by its place in the table, and the box has room for 7 characters an item.
constexpr bool MenusInTheirPlaces() {
  for (std::size_t place = 0; place < kMenus.size(); ++place) {
    if (kMenus[place].kind != static_cast<int>(place)) return false;
    for (const MenuItem& item : kMenus[place].items)
      if (item.text.size() != 7) return false;
  }
  return true;
}
static_assert(MenusInTheirPlaces(), "each menu stands at its kind, each item 7 characters wide");

}  // namespace

const Menu& MenuOf(int kind) { return kMenus[static_cast<size_t>(kind) % kMenus.size()]; }

void RunMenu(Desk& desk, int kind) {
  const Menu& menu = MenuOf(kind);
  while (!desk.quit) {
    if (menu.enter != nullptr && !menu.enter(desk)) return;
    ShowToolNote(desk);
    const int16_t item = ChooseMenuItem(desk, kind);
    if (item == kChoseHelp) {
      // The help viewer from any menu, and back to the menu it was called from.
      HelpViewer(desk);
      MainMenuAgain(desk);
      continue;
    }
    if (item == kChoseMainMenu) desk.toMainMenu = true;
    if (item == 0 || item == kChoseMainMenu) {
      if (menu.leave != nullptr && !desk.quit) menu.leave(desk);
      return;
    }
    if (menu.items[static_cast<size_t>(item - 1)].action(desk) == After::kLeave) return;
    // F10 in a submenu of this one: on up to the main menu, which opens again as after any item.
    if (desk.toMainMenu && kind != kMainMenu) {
      if (menu.leave != nullptr && !desk.quit) menu.leave(desk);
      return;
    }
    desk.toMainMenu = false;
    if (menu.afterItem != nullptr && !desk.quit) menu.afterItem(desk);
  }
}

}  // namespace quarn
