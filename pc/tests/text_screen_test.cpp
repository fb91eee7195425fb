// The cell buffer's window rules: relative positions, wrap and scroll inside the window only,
// line removal, and the code page's line-drawing characters.
#include "pc/text_screen.h"

#include <gtest/gtest.h>

#include "pc/code_page.h"

namespace quarn {
namespace {

TEST(TextScreen, WritingPastTheWindowsCornerScrollsOnlyTheWindow) {
  // The default window is the whole screen, so this text lands in row 1 and must survive the
  // scroll of the smaller window set next.
  TextScreen screen;
  WriteText(screen, "outside");
  SetWindow(screen, 10, 5, 12, 6);
  WriteText(screen, "abcdefg");
  // abc on row 5, def on row 6, then g scrolled def up to row 5.
  EXPECT_EQ(RowText(screen, 5, 10, 12), "def");
  EXPECT_EQ(RowText(screen, 6, 10, 12), "g  ");
  EXPECT_EQ(RowText(screen, 1, 1, 8), "outside ");
  // Columns 9 and 13 lie just outside the window; their blanks show that neither the writing nor
  // the scroll spilled over its sides.
  EXPECT_EQ(RowText(screen, 5, 9, 13), " def ");
  EXPECT_EQ(WindowColumn(screen), 2);
  EXPECT_EQ(WindowRow(screen), 2);
}

TEST(TextScreen, PositionsOutsideTheWindowAreIgnored) {
  TextScreen screen;
  SetWindow(screen, 10, 5, 20, 8);
  // Relative (3, 2) becomes column 10 + 3 - 1 = 12 and row 5 + 2 - 1 = 6. The next two calls ask
  // for column 21, past the right edge, and for column 0, so the cursor stays there.
  GoTo(screen, 3, 2);
  GoTo(screen, 12, 1);
  GoTo(screen, 0, 1);
  EXPECT_EQ(screen.column, 12);
  EXPECT_EQ(screen.row, 6);
  SetWindow(screen, 30, 1, 20, 5);  // turned inside out
  SetWindow(screen, 1, 1, 81, 25);  // off the screen
  EXPECT_EQ(screen.left, 10);
  EXPECT_EQ(screen.right, 20);
}

TEST(TextScreen, ClearingUsesTheCurrentColours) {
  TextScreen screen;
  SetTextColour(screen, kLightCyan);
  SetBackground(screen, kBlue);
  SetWindow(screen, 2, 2, 3, 3);
  ClearWindow(screen);
  EXPECT_EQ(CellAt(screen, 3, 3).colours, ColourByte(kLightCyan, kBlue));
  // Column 4 is just right of the window and keeps the colours every cell starts with.
  EXPECT_EQ(CellAt(screen, 4, 3).colours, ColourByte(kLightGrey, kBlack));
}

TEST(TextScreen, DeleteLineMovesTheRowsBelowUp) {
  TextScreen screen;
  SetWindow(screen, 1, 1, 3, 4);
  // Each three-letter row fills the window's width and wraps by itself. The last has only two
  // letters because a third would fill the bottom corner and scroll "aaa" away.
  for (const char* row : {"aaa", "bbb", "ccc", "dd"}) WriteText(screen, row);
  GoTo(screen, 1, 2);
  DeleteLine(screen);
  EXPECT_EQ(RowText(screen, 1, 1, 3), "aaa");
  EXPECT_EQ(RowText(screen, 2, 1, 3), "ccc");
  EXPECT_EQ(RowText(screen, 3, 1, 3), "dd ");
  EXPECT_EQ(RowText(screen, 4, 1, 3), "   ");
}

TEST(TextScreen, EraseBackStopsAtTheWindowsEdge) {
  TextScreen screen;
  SetWindow(screen, 5, 1, 10, 2);
  WriteText(screen, "ab");
  EraseBack(screen);
  EraseBack(screen);
  // Two calls have already brought the cursor back to column 5, so this one must change nothing.
  EraseBack(screen);
  EXPECT_EQ(RowText(screen, 1, 5, 6), "  ");
  EXPECT_EQ(screen.column, 5);
}

TEST(CodePage, FrameCharactersAreTheirUnicodeTwins) {
  const std::pair<uint8_t, char32_t> pairs[] = {
      {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'}, {0xBC, U'╝'},
      {0xCB, U'╦'}, {0xCA, U'╩'}, {0xCC, U'╠'}, {0xB9, U'╣'}, {0x81, U'ü'}, {'A', U'A'},
  };
  for (const auto& [byte, unicode] : pairs) {
    EXPECT_EQ(UnicodeOf(byte), unicode) << int{byte};
    EXPECT_EQ(CodePageByteOf(unicode), byte) << int{byte};
  }
  // The mapping is not reversible for every byte: this control code reads as a blank, and a
  // character the code page lacks gives -1 instead of a byte.
  EXPECT_EQ(UnicodeOf(0x07), U' ');
  EXPECT_EQ(CodePageByteOf(U'€'), -1);
}

}  // namespace
}  // namespace quarn
