// The frame's drawing follows the order of its rows: the top line, the pane sides, the lower sides,
// the foot and then the divider of row 19, so that the junctions drawn last are the ones that show.
#include "workbench/frame.h"

#include <string>

#include "platform/program.h"

namespace quarn {
namespace {

// Draws the fixed frame and supplies the window, cursor and message steps that screens are built
// from. A caller picks a pane, which becomes the window of desk.screen, and text positions then
// count from that window's corner. The window stays in force until another is set, so the order of
// calls matters. Text changes desk.screen alone; ReportFailure also shows it, through Beep.
constexpr uint8_t kDoubleTopLeft = 0xC9;
constexpr uint8_t kDoubleTopRight = 0xBB;
constexpr uint8_t kDoubleBottomLeft = 0xC8;
constexpr uint8_t kDoubleBottomRight = 0xBC;
constexpr uint8_t kDoubleHorizontal = 0xCD;
constexpr uint8_t kDoubleVertical = 0xBA;
constexpr uint8_t kDoubleTeeDown = 0xCB;
constexpr uint8_t kDoubleTeeUp = 0xCA;
constexpr uint8_t kDoubleTeeRight = 0xCC;
constexpr uint8_t kDoubleTeeLeft = 0xB9;
constexpr int kBannerColumn = 17;
constexpr int kBannerRow = 25;

// A frame character at a screen position (the frame is drawn in the whole-screen window).
void Put(Desk& desk, int column, int row, uint8_t character) {
  GoTo(desk.screen, column, row);
  WriteCharacter(desk.screen, character);
}

void PutRun(Desk& desk, int first, int last, int row, uint8_t character) {
  for (int column = first; column <= last; ++column) Put(desk, column, row, character);
}

}  // namespace

void OpenPane(Desk& desk, const Pane& pane) {
  HideCursor(desk);
  SetTextColour(desk.screen, kTextColour);
  SetBackground(desk.screen, kTextBackground);
  EnterPane(desk, pane);
  // This clears the window set just before, so EnterPane has to come first or the previous pane
  // would be wiped.
  ClearWindow(desk.screen);
}

void EnterPane(Desk& desk, const Pane& pane) {
  SetWindow(desk.screen, pane.left, pane.top, pane.right, pane.bottom);
}

// Starting at column 17, the 43 fixed characters leave 21 for kKitVersion before the text would
// pass column 80.
std::string BannerText() { return "QUARN development kit " + std::string(kKitVersion) + " - workbench quarndsk"; }

// Leaves the whole screen as the window and the cursor hidden, so callers select their own pane
// afterwards.
void DrawFrame(Desk& desk) {
  OpenPane(desk, kWholeScreen);
  Put(desk, 1, 1, kDoubleTopLeft);
  PutRun(desk, 2, 16, 1, kDoubleHorizontal);
  Put(desk, 17, 1, kDoubleTeeDown);
  PutRun(desk, 18, 28, 1, kDoubleHorizontal);
  Put(desk, 29, 1, kDoubleTeeDown);
  PutRun(desk, 30, 79, 1, kDoubleHorizontal);
  Put(desk, 80, 1, kDoubleTopRight);
  for (int row = 2; row <= 18; ++row)
    for (int column : {1, 17, 29, 80}) Put(desk, column, row, kDoubleVertical);
  // Column 17 is left out because that side ends at the divider of row 19, below which the status
  // pane runs from column 2 to 28.
  for (int row = 17; row <= 22; ++row)
    for (int column : {1, 29, 80}) Put(desk, column, row, kDoubleVertical);
  Put(desk, 1, 23, kDoubleBottomLeft);
  PutRun(desk, 2, 28, 23, kDoubleHorizontal);
  Put(desk, 29, 23, kDoubleTeeUp);
  PutRun(desk, 30, 79, 23, kDoubleHorizontal);
  Put(desk, 80, 23, kDoubleBottomRight);
  Put(desk, 1, 19, kDoubleTeeRight);
  PutRun(desk, 2, 16, 19, kDoubleHorizontal);
  Put(desk, 17, 19, kDoubleTeeUp);
  PutRun(desk, 18, 28, 19, kDoubleHorizontal);
  Put(desk, 29, 19, kDoubleTeeLeft);
  WriteAt(desk, kBannerColumn, kBannerRow, BannerText());
}

void ShowCursor(Desk& desk) {
  outb(desk.bus, kCrtIndexPort, kCrtCursorStart);
  outb(desk.bus, kCrtDataPort, 0x0D);
}

void HideCursor(Desk& desk) {
  outb(desk.bus, kCrtIndexPort, kCrtCursorStart);
  // Bit 5 of the cursor start register switches the cursor off; the 0x0D of ShowCursor has it
  // clear.
  outb(desk.bus, kCrtDataPort, 0x20);
}

void WriteAt(Desk& desk, int column, int row, std::string_view text) {
  GoTo(desk.screen, column, row);
  WriteText(desk.screen, text);
}

void Write(Desk& desk, std::string_view text) { WriteText(desk.screen, text); }

void WriteLine(Desk& desk, std::string_view text) {
  WriteText(desk.screen, text);
  NewLine(desk.screen);
}

void ReportFailure(Desk& desk, std::string_view text) {
  ClearWindow(desk.screen);
  // In kStatusPane, which starts at column 2 and row 20, this lands at screen column 2, row 21.
  WriteAt(desk, 1, 2, text);
  Beep(desk);
}

}  // namespace quarn
