// The cell buffer and its window: positions, writing with wrap and scroll, clearing, line removal.
#include "pc/text_screen.h"

namespace quarn {
namespace {

// Cells lie row by row, so (1, 1) is index 0 and (80, 25) is 24 * 80 + 79 = 1999, the last one.
// There is no range check here: callers pass positions inside the window, which SetWindow keeps on
// the screen.
Cell& At(TextScreen& screen, int column, int row) {
  return screen.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// Leaves the generation alone; the public functions that lead here count the change.
void BlankRow(TextScreen& screen, int row) {
  for (int column = screen.left; column <= screen.right; ++column) At(screen, column, row) = {' ', screen.colours};
}

void ScrollWindowUp(TextScreen& screen) {
  // Going from the top down, each row is copied before it is overwritten. A window of one row
  // skips the loop and is just blanked.
  for (int row = screen.top; row < screen.bottom; ++row)
    for (int column = screen.left; column <= screen.right; ++column) At(screen, column, row) = At(screen, column, row + 1);
  BlankRow(screen, screen.bottom);
}

}  // namespace

void SetWindow(TextScreen& screen, int left, int top, int right, int bottom) {
  // Returning before any assignment leaves the cursor and the generation untouched too.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right || top > bottom) return;
  screen.left = left;
  screen.top = top;
  screen.right = right;
  screen.bottom = bottom;
  screen.column = left;
  screen.row = top;
  ++screen.generation;
}

void ClearWindow(TextScreen& screen) {
  for (int row = screen.top; row <= screen.bottom; ++row) BlankRow(screen, row);
  screen.column = screen.left;
  screen.row = screen.top;
  ++screen.generation;
}

void GoTo(TextScreen& screen, int column, int row) {
  const int x = screen.left + column - 1;
  const int y = screen.top + row - 1;
  if (column < 1 || row < 1 || x > screen.right || y > screen.bottom) return;
  screen.column = x;
  screen.row = y;
  ++screen.generation;
}

int WindowColumn(const TextScreen& screen) { return screen.column - screen.left + 1; }
int WindowRow(const TextScreen& screen) { return screen.row - screen.top + 1; }

void SetTextColour(TextScreen& screen, int colour) {
  // The mask keeps a colour above 15 from spilling into the background nibble. No cell changes, so
  // the generation stays as it is.
  screen.colours = static_cast<uint8_t>((screen.colours & 0xF0) | (colour & 15));
}

void SetBackground(TextScreen& screen, int colour) {
  screen.colours = static_cast<uint8_t>(((colour & 15) << 4) | (screen.colours & 15));
}

void NewLine(TextScreen& screen) {
  screen.column = screen.left;
  // On the bottom row the cursor's row stays put and the text moves up beneath it.
  if (screen.row == screen.bottom) {
    ScrollWindowUp(screen);
  } else {
    ++screen.row;
  }
  ++screen.generation;
}

void WriteCharacter(TextScreen& screen, uint8_t character) {
  At(screen, screen.column, screen.row) = {character, screen.colours};
  // The wrap happens at once, not at the next character, which keeps the cursor inside the window.
  // Filling the bottom right cell therefore scrolls immediately.
  if (screen.column == screen.right) {
    NewLine(screen);
  } else {
    ++screen.column;
  }
  ++screen.generation;
}

void WriteText(TextScreen& screen, std::string_view text) {
  // No byte is special: a line feed would be stored as a cell like any other, so line ends need
  // NewLine.
  for (char character : text) WriteCharacter(screen, static_cast<uint8_t>(character));
}

void DeleteLine(TextScreen& screen) {
  // The cursor does not move, and on the bottom row only the blanking below takes effect.
  for (int row = screen.row; row < screen.bottom; ++row)
    for (int column = screen.left; column <= screen.right; ++column) At(screen, column, row) = At(screen, column, row + 1);
  BlankRow(screen, screen.bottom);
  ++screen.generation;
}

void EraseBack(TextScreen& screen) {
  if (screen.column == screen.left) return;
  --screen.column;
  At(screen, screen.column, screen.row) = {' ', screen.colours};
  ++screen.generation;
}

const Cell& CellAt(const TextScreen& screen, int column, int row) {
  return screen.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// Takes screen coordinates, whatever the window is, with both columns included. The result holds
// raw code page bytes, not UTF-8.
std::string RowText(const TextScreen& screen, int row, int firstColumn, int lastColumn) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column)
    text += static_cast<char>(CellAt(screen, column, row).character);
  return text;
}

}  // namespace quarn
