// The view is drawn straight into the cell buffer; the terminal shows it once, at the next key.
#include "workbench/memory_view.h"

#include "workbench/board_interface.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"

namespace quarn {

namespace {

// The data pane's column of the k-th word of every row.
Pane WordColumn(int k) { return {32 + 6 * k, 2, 36 + 6 * k, 18}; }

}  // namespace

void DrawMemoryView(Desk& desk, uint16_t start) {
  // The start is compared as a signed word, as the address arithmetic of the memory actions is.
  const uint16_t s =
      static_cast<int16_t>(start) > static_cast<int16_t>(kLastViewStart) ? kLastViewStart : start;
  OpenPane(desk, kLabelPane);
  OpenPane(desk, kMemoryAddressPane);
  for (int r = 0; r < 16; ++r) {
    GoTo(desk.screen, 2, r + 1);
    WriteHexWord(desk, static_cast<uint16_t>(s + 8 * r));
  }
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 8; ++k) {
      EnterPane(desk, WordColumn(k));
      GoTo(desk.screen, 1, r + 1);
      WriteHexWord(desk, PeekBoard(desk, static_cast<uint16_t>(s + 8 * r + k)));
    }
  }
}

}  // namespace quarn
