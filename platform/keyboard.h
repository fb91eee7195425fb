// The key-pressed test that stops a simulated run. Only a terminal can have a key waiting: while a
// watch is on, the terminal is in non-canonical, no-echo mode so that a single key is seen at once
// (and does not appear on the screen); ending the watch, or the program, gives the terminal back.
// On a pipe or a file a watch does nothing and no key is ever reported, so a script's own lines
// cannot stop the run they start.
#pragma once

#include <cstdio>

#include <termios.h>

namespace quarn {

struct KeyWatch {
  int descriptor = -1;   // the terminal being watched; -1 when there is none
  bool active = false;   // the terminal is in its watching mode and `saved` holds its old mode
  termios saved{};
};

// Puts the terminal behind `in` in watching mode; with no terminal the watch stays inactive.
void BeginKeyWatch(KeyWatch& watch, std::FILE* in);

// True when a key is waiting; all waiting keys are read and dropped.
bool KeyPressed(KeyWatch& watch);

// Restores the terminal's mode; harmless when the watch is inactive.
void EndKeyWatch(KeyWatch& watch);

}  // namespace quarn
