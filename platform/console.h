// The console of the command-line programs: line output, line input of up to 80 characters, clearing
// and cursor placement. Escape sequences go only to a terminal, never into a pipe or a file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr std::size_t kConsoleLineLength = 80;

struct Console {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  int column = 0;  // characters written since the last line end; lets a pipe keep rows apart
};

// The process's own standard input and output, with their terminal tests made once.
Console StandardConsole();

void WriteText(Console& console, std::string_view text);
void WriteLine(Console& console, std::string_view text);

// One line of input, cut to `limit` characters (the rest of the line is dropped), without its line
// end. End of input is nullopt. When input does not come from a terminal nobody sees it typed, so the
// line is echoed: a scripted session then reads like the screen.
// The output is flushed first whenever the read would wait for its line, so whoever answers has
// seen the question; a line already there is read without that write.
std::optional<std::string> ReadLine(Console& console, std::size_t limit = kConsoleLineLength);
// True when a read of `in` would wait: nothing in the stream's buffer and nothing on its descriptor.
bool ReadWouldWait(std::FILE* in);

// Clears a terminal and homes the cursor; on a pipe or a file it does nothing.
void ClearConsole(Console& console);

// Puts the cursor at a row and column (both from 1) of a terminal. A pipe has no rows, so there the
// current line is ended if anything stands on it, and the text that follows starts a line of its own.
void MoveTo(Console& console, int row, int column);

}  // namespace quarn
