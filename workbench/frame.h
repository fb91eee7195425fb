// The frame every screen lives in: the window primitive, the frame of four panes with its banner,
// the text cursor through the CRT controller, and the short messages of the status pane.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workbench/desk.h"

namespace quarn {

inline constexpr int kTextColour = kLightCyan;
inline constexpr int kTextBackground = kBlack;

// A rectangle of the screen, in screen columns and rows, that is made the window.
struct Pane {
  int left, top, right, bottom;
};

// Every rectangle the screens use, named once. Inside the frame are four panes: the menu pane
// (columns 2-16, rows 2-18), the label pane (18-28, 2-18), the status pane (2-28, 20-22) and the
// data pane (30-79, 2-22).
inline constexpr Pane kWholeScreen{1, 1, 80, 25};
// Where the menu boxes stand, cleared before any menu is drawn: the largest box and a column more.
inline constexpr Pane kMenuPane{2, 2, 11, 10};
// What the home screen clears of the menu pane: the boxes' own columns.
inline constexpr Pane kHomeMenuPane{2, 2, 10, 10};
inline constexpr Pane kStatusPane{2, 20, 28, 22};
// The memory actions' part of the status pane: its last three columns are left as they stand.
inline constexpr Pane kMemoryStatusPane{2, 20, 25, 22};
// The status pane's last six columns, which Edit blanks under its prompts.
inline constexpr Pane kStatusPaneTail{23, 20, 28, 22};
// The label pane as the memory view and the help viewer clear it (within the frame's sides).
inline constexpr Pane kLabelPane{19, 2, 27, 18};
// The memory view's column of row addresses inside the label pane.
inline constexpr Pane kMemoryAddressPane{21, 2, 25, 18};
inline constexpr Pane kDataPane{30, 2, 79, 22};

// Hides the cursor, sets the ordinary colours, makes the pane the window and clears it.
void OpenPane(Desk& desk, const Pane& pane);
// Makes the pane the window, leaving what it shows and the colours as they are.
void EnterPane(Desk& desk, const Pane& pane);
// Clears the screen and draws the frame and the banner.
void DrawFrame(Desk& desk);
// The banner's text on row 25.
std::string BannerText();

void ShowCursor(Desk& desk);
void HideCursor(Desk& desk);

// Text at a position of the current window.
void WriteAt(Desk& desk, int column, int row, std::string_view text);
void Write(Desk& desk, std::string_view text);
void WriteLine(Desk& desk, std::string_view text);

// A failure told in the current window: cleared, the text at column 1 of row 2, and the beep.
void ReportFailure(Desk& desk, std::string_view text);

}  // namespace quarn
