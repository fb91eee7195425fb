// The view is drawn straight into the cell buffer; the terminal shows it once, at the next key.
#include "workbench/memory_view.h"

#include "workbench/board_interface.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"

namespace quarn {

void VISIBLE(Desk& desk, uint16_t a) {
  // The start is compared as a signed word, as the address arithmetic of the memory actions is.
  const uint16_t s = static_cast<int16_t>(a) > static_cast<int16_t>(kLastViewStart) ? kLastViewStart : a;
  TEXTWIN(desk, 19, 2, 27, 18);
  TEXTWIN(desk, 21, 2, 25, 18);
  for (int r = 0; r < 16; ++r) {
    GoTo(desk.screen, 2, r + 1);
    WRITEHEX(desk, static_cast<uint16_t>(s + 8 * r));
  }
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 8; ++k) {
      SetWindow(desk.screen, 32 + 6 * k, 2, 36 + 6 * k, 18);
      GoTo(desk.screen, 1, r + 1);
      WRITEHEX(desk, PeekBoard(desk, static_cast<uint16_t>(s + 8 * r + k)));
    }
  }
}

}  // namespace quarn
