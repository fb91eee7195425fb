// The frame, the window primitive and the menu, read back from the cell buffer.
#include "workbench/frame.h"

#include "desk_fixture.h"
#include "workbench/menu.h"
#include "workbench/menus.h"

namespace quarn {
namespace {

using testing::DeskTest;

// The frame's borders and the text of an opened pane share this pair, and a menu's border keeps it
// too, while the menu's items do not.
constexpr uint8_t kFrameColours = ColourByte(kLightCyan, kBlack);

TEST_F(DeskTest, FrameDividesTheScreenIntoItsPanes) {
  DrawFrame(desk);
  // Each row string adds up to 80 cells: a corner in column 1, the label panes in columns 2 to 16
  // and 18 to 28, the wide pane in 30 to 79, and borders in 17, 29 and 80.
  const std::string top = "\xC9" + std::string(15, '\xCD') + "\xCB" + std::string(11, '\xCD') + "\xCB" +
                          std::string(50, '\xCD') + "\xBB";
  EXPECT_EQ(Row(1), top);
  const std::string side = "\xBA" + std::string(15, ' ') + "\xBA" + std::string(11, ' ') + "\xBA" +
                           std::string(50, ' ') + "\xBA";
  for (int row : {2, 10, 18}) EXPECT_EQ(Row(row), side) << row;
  // Column 17 closes here and column 29 goes on downwards, so the two upper panes on the left
  // become one status pane of 27 columns, while the pane of 50 columns runs on to row 22.
  const std::string divider = "\xCC" + std::string(15, '\xCD') + "\xCA" + std::string(11, '\xCD') + "\xB9" +
                              std::string(50, ' ') + "\xBA";
  EXPECT_EQ(Row(19), divider);
  const std::string status = "\xBA" + std::string(27, ' ') + "\xBA" + std::string(50, ' ') + "\xBA";
  for (int row : {20, 22}) EXPECT_EQ(Row(row), status) << row;
  const std::string foot = "\xC8" + std::string(27, '\xCD') + "\xCA" + std::string(50, '\xCD') + "\xBC";
  EXPECT_EQ(Row(23), foot);
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(Row(25, 1, 16), std::string(16, ' '));
  // The banner starts in column 17, so n characters end in column 16 + n.
  EXPECT_EQ(Row(25, 17, 16 + static_cast<int>(BannerText().size())), BannerText());
  EXPECT_EQ(At(80, 25).character, ' ');
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(At(column, 1).colours, kFrameColours);
}

TEST_F(DeskTest, TextWindowClearsAndMakesPositionsRelative) {
  DrawFrame(desk);
  OpenPane(desk, kStatusPane);
  // Positions count from 1 inside the pane, whose first cell is column 2 of row 20. Position 3, 2
  // is therefore column 4 of row 21, where the colours are checked below.
  WriteAt(desk, 3, 2, "abc");
  EXPECT_EQ(Row(21, 1, 8), "\xBA  abc  ");
  EXPECT_TRUE(CursorHidden(desk.bus));
  EXPECT_EQ(At(4, 21).colours, kFrameColours);
  // Writing the window's last column goes on at the start of its next row.
  WriteAt(desk, 26, 1, "xyz");
  EXPECT_EQ(Row(20, 27, 28), "xy");
  EXPECT_EQ(Row(21, 2, 2), "z");
}

TEST_F(DeskTest, MenuDrawsItsBoxAndItemsInTheirColours) {
  Keys("\r");
  EXPECT_EQ(ChooseMenuItem(desk, kGenSigMenu), 1);
  EXPECT_EQ(Row(2, 2, 11), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB ");
  // The literal is split because a hex escape takes every hex digit that follows it: the A of AM
  // or the F of FM would otherwise be read as part of the border's code.
  EXPECT_EQ(Row(3, 2, 10), "\xBA" "AM     \xBA");
  EXPECT_EQ(Row(4, 2, 10), "\xBA" "FM     \xBA");
  EXPECT_EQ(Row(5, 2, 10), "\xBA" "LFM    \xBA");
  EXPECT_EQ(Row(6, 2, 10), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(At(3, 3).colours, ColourByte(kBlack, kLightGrey));
  EXPECT_EQ(At(3, 4).colours, ColourByte(kLightRed, kBlue));
  EXPECT_EQ(At(2, 3).colours, kFrameColours);
  // ChooseMenuItem must give back the whole screen as the window, or later writes would still be
  // placed relative to the menu.
  EXPECT_EQ(desk.screen.left, 1);
  EXPECT_EQ(desk.screen.bottom, 25);
}

TEST_F(DeskTest, ShortMenuClearsWhatALongerOneLeft) {
  Keys("\r\r");
  ChooseMenuItem(desk, kMemoryMenu);
  ChooseMenuItem(desk, kGenSigMenu);
  // The memory menu's seven items reach row 9 and its border row 10. The three items of the second
  // menu end at row 6, so rows 7 to 10 would still show the longer box if it were not cleared.
  for (int row = 7; row <= 10; ++row) EXPECT_EQ(Row(row, 2, 11), std::string(10, ' ')) << row;
}

struct MenuKeysCase {
  const char* name;
  std::vector<int> keys;  // a 0 before a code makes it an extended key
  int16_t result;
  // GoogleTest finds this friend by argument lookup and prints the case's name in failure
  // messages.
  friend void PrintTo(const MenuKeysCase& keysCase, std::ostream* out) { *out << keysCase.name; }
};

class MenuKeys : public DeskTest, public ::testing::WithParamInterface<MenuKeysCase> {};

TEST_P(MenuKeys, MoveTheSelectionWithoutWrapping) {
  // Codes go into the queue one by one, so an extended key takes two entries, the 0 and its scan
  // code.
  for (int key : GetParam().keys) desk.keys.waiting.push_back(key);
  EXPECT_EQ(ChooseMenuItem(desk, kMemoryMenu), GetParam().result);
}

// The selection starts at 1 and stays within 1 to 7. P and H are characters 80 and 72, the scan
// codes of Down and Up, so P, P, H goes 1, 2, 3, 2. The names become test names and must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuKeys,
    ::testing::Values(MenuKeysCase{"EnterTakesTheFirst", {13}, 1},
                      MenuKeysCase{"DownTwice", {0, 80, 0, 80, 13}, 3},
                      MenuKeysCase{"UpOnTheFirstStays", {0, 72, 13}, 1},
                      MenuKeysCase{"PgDnTakesTheLast", {0, 81, 13}, 7},
                      MenuKeysCase{"DownOnTheLastStays", {0, 81, 0, 80, 13}, 7},
                      MenuKeysCase{"PgUpTakesTheFirst", {0, 81, 0, 73, 13}, 1},
                      MenuKeysCase{"CapitalPIsDown", {'P', 13}, 2},
                      MenuKeysCase{"CapitalHIsUp", {'P', 'P', 'H', 13}, 2},
                      MenuKeysCase{"EscGivesZero", {0, 80, 27}, 0},
                      MenuKeysCase{"EndOfInputIsEsc", {0, 80}, 0},
                      MenuKeysCase{"OtherKeysDoNothing", {'x', 0, 77, 32, 13}, 1},
                      MenuKeysCase{"F1AsksForHelp", {0, 80, kKeyHelp}, kChoseHelp},
                      MenuKeysCase{"F10GoesToTheMainMenu", {kKeyMainMenu}, kChoseMainMenu}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn
