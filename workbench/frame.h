// The frame every screen lives in: the window primitive, the frame of four panes with its banner,
// the text cursor through the CRT controller, and the short messages of the status pane.
//
// Panes: menu 2-16 x 2-18 (menus at 2-10), labels 18-28 x 2-18, status 2-28 x 20-22, data 30-79 x 2-22.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workbench/desk.h"

namespace quarn {

inline constexpr int kTextColour = kLightCyan;
inline constexpr int kTextBackground = kBlack;

// Hides the cursor, sets the ordinary colours, makes the rectangle the window and clears it.
void TEXTWIN(Desk& desk, int x1, int y1, int x2, int y2);
// Clears the screen and draws the frame and the banner.
void RAMKA(Desk& desk);
// The banner's text on row 25.
std::string BannerText();

// The whole screen as the window, without clearing it.
void WholeScreen(Desk& desk);
// The status pane (2, 20, 28, 22) cleared and made the window.
void ClearStatusPane(Desk& desk);

void ShowCursor(Desk& desk);
void HideCursor(Desk& desk);

// Text at a position of the current window.
void WriteAt(Desk& desk, int column, int row, std::string_view text);
void Write(Desk& desk, std::string_view text);
void WriteLine(Desk& desk, std::string_view text);

// A failure told in the current window: cleared, the text at column 1 of row 2, and the beep.
void ReportFailure(Desk& desk, std::string_view text);

}  // namespace quarn
