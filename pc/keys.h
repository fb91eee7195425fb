// Keys as the PC's keyboard reports them: one character code per key, an extended key (arrows,
// Home, End, PgUp, PgDn, Ins, Del) as a 0 followed by its scan code. Keys come from the terminal or,
// in tests, from a script queued beforehand; the end of either is a value, not a hang.
#pragma once

#include <deque>
#include <string_view>

#include "pc/text_screen.h"

namespace quarn {

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyBlank = 32;
inline constexpr int kKeyHome = 71;
inline constexpr int kKeyUp = 72;
inline constexpr int kKeyPgUp = 73;
inline constexpr int kKeyLeft = 75;
inline constexpr int kKeyRight = 77;
inline constexpr int kKeyEnd = 79;
inline constexpr int kKeyDown = 80;
inline constexpr int kKeyPgDn = 81;
inline constexpr int kKeyIns = 82;
inline constexpr int kKeyDel = 83;
inline constexpr int kEndOfInput = -1;  // the script ran out or the terminal went away
inline constexpr int kScriptPause = -3;  // in a script: one look for a waiting key finds none
// Keys that only the home screen and the menus take (ReadCommandKey); every other read passes over
// them, so that no prompt, wait or grid sees a code it never knew. F1 and F10 are the PC's help and
// menu keys; a click of the mouse comes with the cell it was on.
inline constexpr int kKeyHelp = -4;
inline constexpr int kKeyMainMenu = -5;
inline constexpr int kKeyClick = -6;

// Where an arrow key moves the cursor of a grid of `perRow` cells a row, before the grid's own
// rules for its edges; any other key leaves it.
inline int GridStep(int cursor, int key, int perRow) {
  switch (key) {
    case kKeyDown: return cursor + perRow;
    case kKeyUp: return cursor - perRow;
    case kKeyRight: return cursor + 1;
    case kKeyLeft: return cursor - 1;
    default: return cursor;
  }
}

struct Terminal;

struct Keys {
  std::deque<int> waiting;        // codes known but not yet read: a script, or a scan code after its 0
  std::deque<ScreenCell> clicks;  // where each kKeyClick in `waiting` was, in the same order
  Terminal* terminal = nullptr;   // where further keys come from; none in tests
  bool ended = false;             // kEndOfInput was returned; every later read returns it again
};

// A script: every character its code; QueueExtended adds the 0 and the scan code of one key;
// QueuePause makes the next `looks` tests for a waiting key find none, so a key can arrive while
// something runs. A script that has run out ends the input for reads; a look finds no key then.
void QueueKeys(Keys& keys, std::string_view text);
void QueueExtended(Keys& keys, int scanCode);
void QueuePause(Keys& keys, int looks);
void QueueClick(Keys& keys, ScreenCell cell);

// Waits for the next code.
int ReadKey(Keys& keys);
// Waits for the next code, or for F1, F10 or a click (then `click` says where).
int ReadCommandKey(Keys& keys, ScreenCell& click);
// Drops every code known and every key the terminal holds unread.
void DiscardTypedKeys(Keys& keys);
// True when a code can be read without waiting; waits up to `milliseconds` for one to arrive.
bool KeyWaiting(Keys& keys, int milliseconds = 0);

}  // namespace quarn
