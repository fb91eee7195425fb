// ncursesw behind the cell buffer. The signal handlers are the one place that needs state outside
// any record: a signal arrives with no argument to find the terminal by, so the modes to give back
// are kept in this file, ready made, and restored with calls that are safe inside a handler.
#include "pc/terminal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "pc/code_page.h"
#include "pc/keys.h"
#include "platform/signals.h"

namespace quarn {
namespace {

constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 24;
constexpr int kEscapeDelayMilliseconds = 25;
// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT go through the kit's one ending handler, which also removes the
// scratch files of outputs being written; a handler of our own for them would take their place (or
// lose its own to the first file written). The crash signals are the terminal's alone.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

termios savedModes{};
bool modesSaved = false;
char restoreSequence[256];
size_t restoreLength = 0;

void RestoreModes() {
  if (restoreLength > 0) {
    ssize_t written = write(STDOUT_FILENO, restoreSequence, restoreLength);
    (void)written;
  }
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

void GiveTerminalBack(int signalNumber) {
  RestoreModes();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void AppendCapability(const char* name) {
  char* capability = tigetstr(const_cast<char*>(name));
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return;
  const size_t length = std::strlen(capability);
  if (restoreLength + length >= sizeof restoreSequence) return;
  std::memcpy(restoreSequence + restoreLength, capability, length);
  restoreLength += length;
}

void InstallSignalHandlers() {
  restoreLength = 0;
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  RestoreOnSignal(RestoreModes);
  for (int signalNumber : kCrashSignals) {
    struct sigaction action {};
    action.sa_handler = GiveTerminalBack;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

// The ending handler keeps RestoreModes, which has nothing left to do once the terminal is given back.
void RemoveSignalHandlers() {
  for (int signalNumber : kCrashSignals) signal(signalNumber, SIG_DFL);
  restoreLength = 0;
  modesSaved = false;
}

bool WindowSize(int& width, int& height) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
  width = size.ws_col;
  height = size.ws_row;
  return true;
}

// The palette numbers in the order of the terminal's colour numbers.
constexpr short kTerminalColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void PrepareColours(Terminal& terminal) {
  if (!has_colors()) return;
  start_color();
  terminal.fullColours = COLORS >= 16 && COLOR_PAIRS >= 257;
  if (terminal.fullColours) {
    for (int background = 0; background < 16; ++background)
      for (int text = 0; text < 16; ++text)
        init_pair(static_cast<short>(background * 16 + text + 1),
                  static_cast<short>(kTerminalColour[text & 7] + (text & 8)),
                  static_cast<short>(kTerminalColour[background & 7] + (background & 8)));
    return;
  }
  for (int background = 0; background < 8; ++background)
    for (int text = 0; text < 8; ++text)
      init_pair(static_cast<short>(background * 8 + text + 1), kTerminalColour[text], kTerminalColour[background]);
}

void CellLook(const Terminal& terminal, uint8_t colours, attr_t& attributes, short& pair) {
  const int text = colours & 15;
  const int background = colours >> 4;
  attributes = A_NORMAL;
  if (!has_colors()) {
    pair = 0;
    if (background != 0) attributes |= A_REVERSE;
    if (text & 8) attributes |= A_BOLD;
    return;
  }
  if (terminal.fullColours) {
    pair = static_cast<short>(background * 16 + text + 1);
    return;
  }
  pair = static_cast<short>((background & 7) * 8 + (text & 7) + 1);
  if (text & 8) attributes |= A_BOLD;
}

// The terminal row of a screen row, or -1 for the row a 24-row terminal leaves out.
int TerminalRow(const Terminal& terminal, int row) {
  if (terminal.showRow24 || row <= 23) return row - 1;
  return row == 25 ? 23 : -1;
}

void ShowTooSmall() {
  erase();
  curs_set(0);
  mvaddstr(0, 0, TerminalTooSmallText().c_str());  // wraps on a terminal narrower than the line
  refresh();
}

void Draw(Terminal& terminal, const TextScreen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const int terminalRow = TerminalRow(terminal, row);
    if (terminalRow < 0) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = CellAt(screen, column, row);
      wchar_t text[2] = {static_cast<wchar_t>(UnicodeOf(cell.character)), 0};
      attr_t attributes;
      short pair;
      CellLook(terminal, cell.colours, attributes, pair);
      cchar_t shown;
      setcchar(&shown, text, attributes, pair, nullptr);
      mvadd_wch(terminalRow, column - 1, &shown);
    }
  }
  const int cursorRow = TerminalRow(terminal, screen.row);
  if (terminal.cursorShown && cursorRow >= 0) {
    move(cursorRow, screen.column - 1);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
  terminal.drawnGeneration = screen.generation;
  terminal.drawnOnce = true;
}

// A wait that ran out looks the same as a terminal that has gone; only the hangup tells them apart,
// and without it a board run that never interrupts would wait for a key for ever.
bool TerminalHungUp() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Resize(Terminal& terminal) {
  terminal.tooSmall = COLS < kNeededColumns || LINES < kNeededRows;
  terminal.showRow24 = LINES > kNeededRows;
  if (terminal.tooSmall) {
    ShowTooSmall();
    return;
  }
  clear();
  if (terminal.shown != nullptr) Draw(terminal, *terminal.shown);
}

}  // namespace

std::string TerminalTooSmallText() {
  return "quarndsk needs a terminal of at least 80 columns and 24 rows";
}

bool OpenTerminal(Terminal& terminal, std::string& reason) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    reason = "quarndsk needs a terminal";
    return false;
  }
  int width = 0, height = 0;
  if (WindowSize(width, height) && (width < kNeededColumns || height < kNeededRows)) {
    reason = TerminalTooSmallText();
    return false;
  }
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  modesSaved = tcgetattr(STDIN_FILENO, &savedModes) == 0;
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    reason = "quarndsk cannot drive this terminal (TERM)";
    return false;
  }
  InstallSignalHandlers();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMilliseconds);
  PrepareColours(terminal);
  terminal.open = true;
  Resize(terminal);
  return true;
}

void Present(Terminal& terminal, const TextScreen& screen, bool cursorShown) {
  if (!terminal.open) return;
  const bool moved = !terminal.drawnOnce || terminal.shown != &screen || terminal.cursorShown != cursorShown ||
                     terminal.drawnGeneration != screen.generation;
  terminal.shown = &screen;
  terminal.cursorShown = cursorShown;
  if (terminal.tooSmall || !moved) return;
  Draw(terminal, screen);
}

int NextTerminalKey(Terminal& terminal, int milliseconds) {
  if (!terminal.open) return kEndOfInput;
  for (;;) {
    wtimeout(stdscr, milliseconds);
    wint_t key = 0;
    errno = 0;
    const int result = wget_wch(stdscr, &key);
    if (result == ERR) {
      if (milliseconds >= 0) return TerminalHungUp() ? kEndOfInput : kNoKey;
      if (errno == EINTR) continue;
      return kEndOfInput;
    }
    if (result == KEY_CODE_YES && key == KEY_RESIZE) {
      Resize(terminal);
      if (milliseconds >= 0) return kNoKey;
      continue;
    }
    // While the terminal is too small the screen is not there to act on.
    if (terminal.tooSmall) continue;
    return result == KEY_CODE_YES ? kFunctionKeyBase + static_cast<int>(key) : static_cast<int>(key);
  }
}

void RingBell(Terminal& terminal) {
  if (!terminal.open) return;
  beep();
  refresh();
}

void SuspendTerminal(Terminal& terminal) {
  if (!terminal.open) return;
  def_prog_mode();
  endwin();
}

void ResumeTerminal(Terminal& terminal) {
  if (!terminal.open) return;
  reset_prog_mode();
  clearok(curscr, TRUE);
  terminal.drawnOnce = false;
  Resize(terminal);
}

void CloseTerminal(Terminal& terminal) {
  if (!terminal.open) return;
  curs_set(1);
  endwin();
  RemoveSignalHandlers();
  terminal.open = false;
}

}  // namespace quarn
