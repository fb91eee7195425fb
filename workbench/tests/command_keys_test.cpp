// F1, F10 and the mouse: the PC's help and menu keys from the home screen and every menu, a click
// on a menu item or on a word of the memory view, and the wheel as the arrows.
#include "desk_fixture.h"
#include "workbench/frame.h"
#include "workbench/memory_view.h"
#include "workbench/menu.h"
#include "workbench/menus.h"
#include "workbench/workbench.h"

namespace quarn {
namespace {

using testing::DeskTest;

class CommandKeysTest : public DeskTest {
 protected:
  CommandKeysTest() {
    DrawFrame(desk);
    DrawMemoryView(desk, 0);
  }
  void Push(int code) { desk.keys.waiting.push_back(code); }
  void Click(int column, int row) { QueueClick(desk.keys, {column, row}); }
};

TEST_F(CommandKeysTest, AClickOnAMenuItemChoosesIt) {
  Click(5, 5);  // the third item's row, inside the box
  EXPECT_EQ(ChooseMenuItem(desk, kMainMenu), 3);
  // The box's frame, a row below the last item and the memory view choose nothing.
  Click(2, 4);
  Click(5, 2);
  Click(5, 9);
  Click(40, 5);
  Keys("\r");
  EXPECT_EQ(ChooseMenuItem(desk, kMainMenu), 1);
  EXPECT_TRUE(desk.keys.clicks.empty());
}

TEST_F(CommandKeysTest, F10InTheMainMenuChangesNothing) {
  Push(kKeyMainMenu);
  Extended(kKeyDown);
  Keys("\r");
  EXPECT_EQ(ChooseMenuItem(desk, kMainMenu), 2);
}

TEST_F(CommandKeysTest, TheHomeScreenTakesClicksOnWordsF1AndF10) {
  desk.memoryAddress = 0x100;
  DrawMemoryView(desk, 0x100);
  Click(38, 3);  // row 1, word 1 of the view from 0x100
  Click(36, 3);  // between two words: nothing
  Push(kKeyHelp);
  Keys("\x1b");  // the help viewer, left at once
  Push(kKeyMainMenu);
  HomeScreen(desk);
  EXPECT_EQ(desk.memoryAddress, 0x109);
  // After help the view came back from where it was; F10 then opened the menu as Enter does,
  // with the view from address 0.
  EXPECT_EQ(ShownRow(-1, 2, 22, 25), "0109");
  EXPECT_EQ(Row(2, 22, 25), "0000");
  EXPECT_TRUE(desk.keys.waiting.empty());
}

TEST_F(CommandKeysTest, F10LeavesEverySubmenuForTheMainMenuAndF1ComesBackToTheMenu) {
  Extended(kKeyDown);  // Text
  Keys("\r");
  Push(kKeyHelp);      // the help viewer from the Text menu, left with Esc: the Text menu again
  Keys("\x1b");
  Extended(kKeyDown);  // Text menu: File ... then F10
  Push(kKeyMainMenu);
  Keys("\x1b");        // the main menu: Esc leaves it
  RunMenu(desk, kMainMenu);
  EXPECT_FALSE(desk.toMainMenu);
  EXPECT_TRUE(desk.keys.waiting.empty());
  // The last three waits: the Text menu after help (the work file shown again), the Text menu with
  // its second item chosen, then the main menu.
  EXPECT_EQ(ShownRow(-3, 3, 3, 9), "File   ");
  EXPECT_EQ(ShownRow(-3, 21, 11, 14), ".asm");
  EXPECT_EQ(ShownRow(-3, 2, 22, 25), "0000") << "the view is back over the help grid";
  EXPECT_EQ(ShownRow(-1, 3, 3, 9), "Help   ");
  EXPECT_EQ(ShownRow(-1, 8, 3, 9), "Quit   ");
}

TEST_F(CommandKeysTest, F10FromTheDebugMenuPassesTheMemoryMenu) {
  Extended(kKeyDown);
  Extended(kKeyDown);  // Memory
  Keys("\r");
  Extended(kKeyPgUp);
  for (int i = 0; i < 5; ++i) Extended(kKeyDown);  // Debug
  Keys("\r");
  Push(kKeyMainMenu);
  Keys("\x1b");
  RunMenu(desk, kMainMenu);
  EXPECT_TRUE(desk.keys.waiting.empty());
  EXPECT_EQ(ShownRow(-2, 18, 32, 35), "ACC ") << "the Debug menu over the debugger's grid";
  EXPECT_EQ(ShownRow(-1, 5, 3, 9), "Memory ");
  EXPECT_EQ(ShownRow(-1, 8, 3, 9), "Quit   ");
  EXPECT_EQ(ShownRow(-1, 18, 32, 35), "    ") << "the grid gave way to the frame and the view";
}

}  // namespace
}  // namespace quarn
