// The 80 x 25 colour text screen as a buffer of cells (a code-page-437 character and a colour byte),
// with the one current window that every position is relative to. Nothing here touches the
// terminal: the terminal shows the buffer when the program waits for a key, so a redraw of many
// cells costs one update of the terminal, and tests read the buffer directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// The sixteen colours by their palette numbers.
enum Colour : uint8_t {
  kBlack = 0, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGrey,
  kDarkGrey, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite,
};

// A place on the screen, column and row from 1 (where the mouse was clicked).
struct ScreenCell {
  int column = 0;
  int row = 0;
};

struct Cell {
  uint8_t character = ' ';
  uint8_t colours = kLightGrey;  // background in the high nibble, text colour in the low one
};

inline constexpr uint8_t ColourByte(int text, int background) {
  return static_cast<uint8_t>(((background & 15) << 4) | (text & 15));
}

struct TextScreen {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  // The current window, in screen coordinates (column 1, row 1 is the top-left corner).
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  // The cursor, in screen coordinates; always inside the window.
  int column = 1, row = 1;
  uint8_t colours = kLightGrey;
  // Counts every change of a cell or of the cursor, so the terminal redraws only when it moved on.
  uint64_t generation = 0;
};

// Makes the rectangle the window and puts the cursor in its top-left corner. Coordinates outside
// the screen or a rectangle turned inside out leave the window as it was.
void SetWindow(TextScreen& screen, int left, int top, int right, int bottom);
// Fills the window with blanks in the current colours; the cursor goes to its top-left corner.
void ClearWindow(TextScreen& screen);
// Moves the cursor to a position relative to the window; one outside the window is ignored.
void GoTo(TextScreen& screen, int column, int row);
int WindowColumn(const TextScreen& screen);
int WindowRow(const TextScreen& screen);
void SetTextColour(TextScreen& screen, int colour);
void SetBackground(TextScreen& screen, int colour);

// Writes characters at the cursor in the current colours. Writing the last column of a row moves
// the cursor to the start of the next one, and going on past the window's last row scrolls the
// window up by a row.
void WriteText(TextScreen& screen, std::string_view text);
void WriteCharacter(TextScreen& screen, uint8_t character);
// The cursor to the start of the next row, scrolling at the bottom, as the end of a written line.
void NewLine(TextScreen& screen);
// Removes the cursor's row of the window; the rows below move up and a blank row enters at the foot.
void DeleteLine(TextScreen& screen);
// The erasing half of a typed backspace: one column back on the cursor's row, the cell blanked.
void EraseBack(TextScreen& screen);

const Cell& CellAt(const TextScreen& screen, int column, int row);
// The characters of a stretch of a screen row, for tests and for the terminal's plain text.
std::string RowText(const TextScreen& screen, int row, int firstColumn = 1, int lastColumn = kScreenColumns);

}  // namespace quarn
