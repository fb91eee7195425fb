#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace quarn {

// Whoever answers must see the question first; but while the answer is already there (a script in
// a file, lines waiting in a pipe) there is nobody to wait for, and each flush would be a write.
// The stream's own buffer is looked at first, then the descriptor; a stream in memory never waits.
bool ReadWouldWait(std::FILE* in) {
  if (in->_IO_read_ptr < in->_IO_read_end) return false;
  int descriptor = fileno(in);
  if (descriptor < 0) return false;
  pollfd ready{descriptor, POLLIN, 0};
  return poll(&ready, 1, 0) <= 0;
}

Console StandardConsole() {
  Console console;
  console.inputIsTerminal = isatty(fileno(stdin));
  console.outputIsTerminal = isatty(fileno(stdout));
  return console;
}

void WriteText(Console& console, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console.out);
  // memrchr rather than string_view::rfind: the template is compiled into our own code, so the
  // checked and fuzzing builds instrument its loop character by character, and every line that a
  // program shows comes through here.
  const void* lineEnd = text.empty() ? nullptr : memrchr(text.data(), '\n', text.size());
  console.column = lineEnd == nullptr
                       ? console.column + static_cast<int>(text.size())
                       : static_cast<int>(text.data() + text.size() - static_cast<const char*>(lineEnd) - 1);
  if (console.outputIsTerminal) std::fflush(console.out);
}

void WriteLine(Console& console, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console.out);
  std::fputc('\n', console.out);
  console.column = 0;
  if (console.outputIsTerminal) std::fflush(console.out);
}

std::optional<std::string> ReadLine(Console& console, std::size_t limit) {
  if (ReadWouldWait(console.in)) std::fflush(console.out);
  std::string line;
  int c = std::fgetc(console.in);
  if (c == EOF) return std::nullopt;
  while (c != EOF && c != '\n') {
    if (line.size() < limit) line.push_back(static_cast<char>(c));
    c = std::fgetc(console.in);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (console.inputIsTerminal) {
    console.column = 0;  // the terminal echoed the line and its end
  } else {
    WriteLine(console, line);
  }
  return line;
}

void ClearConsole(Console& console) {
  if (!console.outputIsTerminal) return;
  WriteText(console, "\x1b[H\x1b[2J");
  console.column = 0;
}

void MoveTo(Console& console, int row, int column) {
  if (console.outputIsTerminal) {
    std::fprintf(console.out, "\x1b[%d;%dH", row, column);
    std::fflush(console.out);
    console.column = column - 1;
    return;
  }
  if (console.column > 0) WriteLine(console, "");
}

}  // namespace quarn
