// The view is drawn straight into the cell buffer; the terminal shows it once, at the next key.
#include "workbench/memory_view.h"

#include "workbench/board_interface.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"

namespace quarn {

namespace {

constexpr int kRows = 16;
constexpr int kWordsPerRow = 8;
constexpr int kFirstRow = 2;

// The data pane's column of the k-th word of every row.
Pane WordColumn(int k) { return {32 + 6 * k, kFirstRow, 36 + 6 * k, 18}; }

// The start is compared as a signed word, as the address arithmetic of the memory actions is.
uint16_t ViewStart(uint16_t start) {
  return static_cast<int16_t>(start) > static_cast<int16_t>(kLastViewStart) ? kLastViewStart : start;
}

}  // namespace

std::optional<uint16_t> MemoryViewWordAt(const Desk& desk, ScreenCell cell) {
  const int r = cell.row - kFirstRow;
  if (r < 0 || r >= kRows) return std::nullopt;
  for (int k = 0; k < kWordsPerRow; ++k) {
    const Pane column = WordColumn(k);
    if (cell.column >= column.left && cell.column < column.left + 4)
      return static_cast<uint16_t>(desk.viewShown + kWordsPerRow * r + k);
  }
  return std::nullopt;
}

void DrawMemoryView(Desk& desk, uint16_t start) {
  const uint16_t s = ViewStart(start);
  desk.viewShown = s;
  OpenPane(desk, kLabelPane);
  OpenPane(desk, kMemoryAddressPane);
  for (int r = 0; r < kRows; ++r) {
    GoTo(desk.screen, 2, r + 1);
    WriteHexWord(desk, static_cast<uint16_t>(s + kWordsPerRow * r));
  }
  for (int r = 0; r < kRows; ++r) {
    for (int k = 0; k < kWordsPerRow; ++k) {
      EnterPane(desk, WordColumn(k));
      GoTo(desk.screen, 1, r + 1);
      WriteHexWord(desk, PeekBoard(desk, static_cast<uint16_t>(s + kWordsPerRow * r + k)));
    }
  }
}

}  // namespace quarn
