// The real terminal behind the text screen, drawn with ncursesw. Row 24 of the screen is never
// written by the workbench, so a terminal of 24 rows shows rows 1 to 23 and then row 25 on its last
// row. A terminal below 80 x 24 shows one line that names the size needed until it grows again.
// The terminal's modes (keypad, cursor, mouse, the screen of its own) are given back on every way
// out: the normal end, a child program's turn, the signals that end the program (Ctrl-C, SIGTERM,
// SIGHUP, and a crash) and a stop (Ctrl-Z), after which they are taken again and the screen redrawn.
// A terminal that cannot place its cursor is refused at the start.
#pragma once

#include <cstdint>
#include <string>

#include "pc/text_screen.h"

namespace quarn {

inline constexpr int kNoKey = -2;  // a wait for a key ran out of time
inline constexpr int kFunctionKeyBase = 0x200000;  // beyond every character: ncurses key n is this + n
// A mouse event, beyond every ncurses key: a press of the first button (where: Terminal::click) and
// the wheel turned one step.
inline constexpr int kMouseClick = kFunctionKeyBase - 1;
inline constexpr int kWheelUp = kFunctionKeyBase - 2;
inline constexpr int kWheelDown = kFunctionKeyBase - 3;

struct Terminal {
  bool open = false;
  bool tooSmall = false;
  bool fullColours = false;    // sixteen colours of their own; else eight and bold for the bright ones
  bool showRow24 = true;       // false on a terminal of exactly 24 rows
  const TextScreen* shown = nullptr;  // what a resize redraws
  bool cursorShown = false;
  uint64_t drawnGeneration = 0;
  bool drawnOnce = false;
  ScreenCell click;            // where the last kMouseClick was
};

// The line a terminal below 80 x 24 shows, and what the program prints when it starts on one.
std::string TerminalTooSmallText();

// Takes the terminal over. False, with the reason, when standard input and output are not a
// terminal, its type is unknown or cannot place the cursor, or it is below 80 x 24; the terminal
// is then as it was.
bool OpenTerminal(Terminal& terminal, std::string& reason);
// Shows the screen and the cursor (when shown) if anything changed since the last time.
void Present(Terminal& terminal, const TextScreen& screen, bool cursorShown);
// One key as the terminal reports it (ncurses codes, or a mouse event above), or kNoKey when
// `milliseconds` passed (-1 waits for ever), or kEndOfInput when the terminal has gone. A resize,
// Ctrl-L and the return from a stop redraw the whole screen here, and are no keys.
int NextTerminalKey(Terminal& terminal, int milliseconds);
void RingBell(Terminal& terminal);
// Drops what was typed and not yet read.
void DiscardTerminalInput(Terminal& terminal);
// Hands the terminal to a child program in its normal modes, and takes it back afterwards. Meanwhile
// a stop and its continuation are the child's business: the workbench neither gives nor takes the
// terminal's modes then, nor draws.
void SuspendTerminal(Terminal& terminal);
void ResumeTerminal(Terminal& terminal);
void CloseTerminal(Terminal& terminal);

}  // namespace quarn
