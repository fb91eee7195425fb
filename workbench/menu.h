// The pop-up menu of the menu pane: a box at columns 2 to 10 with one 7-character item per row,
// moved through with Down, Up, PgUp and PgDn, chosen with Enter, left with Esc.
#pragma once

#include <cstdint>

#include "workbench/desk.h"

namespace quarn {

inline constexpr int kMenuItemColour = kLightRed;
inline constexpr int kMenuItemBackground = kBlue;
inline constexpr int kMenuSelectedColour = kBlack;
inline constexpr int kMenuSelectedBackground = kLightGrey;

// What ChooseMenuItem returns besides an item: F1 (the help viewer) and, in any menu but the main
// menu, F10 (back to the main menu).
inline constexpr int16_t kChoseHelp = -1;
inline constexpr int16_t kChoseMainMenu = -2;

// Opens the menu of this kind and returns the chosen item, 1 to n (Enter, or a click on it), or 0
// for Esc, or one of the two above. On return the whole screen is the window.
int16_t ChooseMenuItem(Desk& desk, int kind);

}  // namespace quarn
