// ncursesw behind the cell buffer. The signal handlers are the one place that needs state outside
// any record: a signal arrives with no argument to find the terminal by, so the modes to give back
// are kept in this file, ready made, and restored with calls that are safe inside a handler.
#include "pc/terminal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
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
constexpr int kRedrawKey = 0x0C;  // Ctrl-L, as in every full-screen program
// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT go through the kit's one ending handler, which also removes the
// scratch files of outputs being written; a handler of our own for them would take their place (or
// lose its own to the first file written). The crash signals are the terminal's alone.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the handlers need, made ready while the terminal is taken: the modes and the control
// sequences that leave the workbench's terminal (keypad, cursor, mouse, its own screen) and enter it
// again. `held` is false while a child has the terminal: a stop is the child's business then.
termios savedModes{};
termios programModes{};
bool modesSaved = false;
volatile sig_atomic_t held = 0;
volatile sig_atomic_t cursorVisible = 0;  // as ncurses believes it, so that a return agrees
volatile sig_atomic_t continued = 0;      // set on the return from a stop, until the redraw

struct Sequence {
  char text[256];
  size_t length = 0;
};
Sequence leaveSequence, enterSequence, showCursor, hideCursor;

void WriteSequence(const Sequence& sequence) {
  if (sequence.length == 0) return;
  ssize_t written = write(STDOUT_FILENO, sequence.text, sequence.length);
  (void)written;
}

void RestoreModes() {
  WriteSequence(leaveSequence);
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

void GiveTerminalBack(int signalNumber) {
  RestoreModes();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void InstallStopHandler();

// Ctrl-Z: the terminal as the shell knows it, then the stop that the signal asked for.
void StopWithTerminalGiven(int) {
  const int savedErrno = errno;
  if (held) RestoreModes();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  InstallStopHandler();
  errno = savedErrno;
}

// Back from a stop (however it came): the workbench's modes at once, so that the first key after
// `fg` arrives as the workbench reads keys; the screen is redrawn by the next wait for a key.
void TakeTerminalAgain(int) {
  if (!held) return;
  const int savedErrno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &programModes);
  WriteSequence(enterSequence);
  WriteSequence(cursorVisible ? showCursor : hideCursor);
  continued = 1;
  errno = savedErrno;
}

// Without SA_RESTART, so that a wait for a key comes back to redraw.
void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = StopWithTerminalGiven;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

void AppendText(Sequence& sequence, const char* text) {
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  const size_t length = std::strlen(text);
  if (sequence.length + length >= sizeof sequence.text) return;
  std::memcpy(sequence.text + sequence.length, text, length);
  sequence.length += length;
}

void AppendCapability(Sequence& sequence, const char* name) { AppendText(sequence, tigetstr(const_cast<char*>(name))); }

// The terminal's mouse reporting, switched as ncurses switches it: its own capability when the
// description has one, else the form that the mouse key's prefix names.
void AppendMouseMode(Sequence& sequence, bool on) {
  char* mouseKey = tigetstr(const_cast<char*>("kmous"));
  if (mouseKey == nullptr || mouseKey == reinterpret_cast<char*>(-1)) return;
  char* own = tigetstr(const_cast<char*>("XM"));
  if (own != nullptr && own != reinterpret_cast<char*>(-1)) {
    AppendText(sequence, tiparm(own, on ? 1 : 0));
    return;
  }
  const bool extended = std::strcmp(mouseKey, "\033[<") == 0;
  AppendText(sequence, extended ? (on ? "\033[?1006;1000h" : "\033[?1006;1000l") : (on ? "\033[?1000h" : "\033[?1000l"));
}

void InstallSignalHandlers() {
  leaveSequence = {};
  AppendCapability(leaveSequence, "sgr0");
  AppendCapability(leaveSequence, "cnorm");
  AppendCapability(leaveSequence, "rmkx");
  AppendMouseMode(leaveSequence, false);
  AppendCapability(leaveSequence, "rmcup");
  enterSequence = {};
  AppendCapability(enterSequence, "smcup");
  AppendCapability(enterSequence, "smkx");
  AppendMouseMode(enterSequence, true);
  showCursor = {};
  AppendCapability(showCursor, "cnorm");
  hideCursor = {};
  AppendCapability(hideCursor, "civis");
  RestoreOnSignal(RestoreModes);
  for (int signalNumber : kCrashSignals) {
    struct sigaction action {};
    action.sa_handler = GiveTerminalBack;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
  InstallStopHandler();
  struct sigaction action {};
  action.sa_handler = TakeTerminalAgain;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, nullptr);
  held = 1;
}

// The ending handler keeps RestoreModes, which has nothing left to do once the terminal is given back.
void RemoveSignalHandlers() {
  held = 0;
  for (int signalNumber : kCrashSignals) signal(signalNumber, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  leaveSequence = {};
  modesSaved = false;
}

void SetCursor(bool visible) {
  curs_set(visible ? 1 : 0);
  cursorVisible = visible ? 1 : 0;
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
  SetCursor(false);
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
    SetCursor(true);
  } else {
    SetCursor(false);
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

// The whole screen drawn anew, for a terminal whose contents cannot be trusted: resized, scribbled
// on by another program, or back from a stop.
void Redraw(Terminal& terminal) {
  clearok(curscr, TRUE);
  terminal.drawnOnce = false;
  Resize(terminal);
}

// A press of the first button as kMouseClick at its screen cell, the wheel as its step; anything
// else the mouse does is kNoKey.
int MouseEvent(Terminal& terminal) {
  MEVENT event{};
  if (getmouse(&event) != OK) return kNoKey;
  if (event.bstate & BUTTON4_PRESSED) return kWheelUp;
  if (event.bstate & BUTTON5_PRESSED) return kWheelDown;
  if (!(event.bstate & BUTTON1_PRESSED)) return kNoKey;
  int row = event.y + 1;
  if (!terminal.showRow24 && row == kNeededRows) row = kScreenRows;
  else if (!terminal.showRow24 && row > kNeededRows) return kNoKey;
  terminal.click = {event.x + 1, row};
  return kMouseClick;
}

// Empty when the terminal's type can place the cursor; else the line that says what is needed.
std::string TerminalTypeRefusal() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "quarndsk needs a terminal that can place its cursor; TERM is not set";
  int status = 0;
  // Only the description is loaded here; what it allocated is given back whatever it says.
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    if (cur_term != nullptr) del_curterm(cur_term);
    return "quarndsk needs a terminal that can place its cursor; TERM=" + std::string(type) +
           " is not a known terminal";
  }
  char* placing = tigetstr(const_cast<char*>("cup"));
  const bool places = placing != nullptr && placing != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (places) return {};
  return "quarndsk needs a terminal that can place its cursor; TERM=" + std::string(type) + " cannot";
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
  reason = TerminalTypeRefusal();
  if (!reason.empty()) return false;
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
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMilliseconds);
  // Presses are taken as they come: a click needs no wait to tell it from a double click.
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  tcgetattr(STDIN_FILENO, &programModes);
  InstallSignalHandlers();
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
    if (continued) {
      continued = 0;
      // A terminal resized while the workbench was stopped told the shell, which had it then.
      int width = 0, height = 0;
      if (WindowSize(width, height) && (width != COLS || height != LINES)) resizeterm(height, width);
      Redraw(terminal);
    }
    wtimeout(stdscr, milliseconds);
    wint_t key = 0;
    errno = 0;
    const int result = wget_wch(stdscr, &key);
    if (result == ERR) {
      // An interrupted read leaves an error in ncurses' queue of keys, which the next read would
      // take for the end of input; only what was typed since the interruption goes with it. (ncurses
      // may have changed errno since the read that the return from a stop interrupted.)
      if (continued || errno == EINTR) {
        flushinp();
        continue;
      }
      if (milliseconds >= 0) return TerminalHungUp() ? kEndOfInput : kNoKey;
      return kEndOfInput;
    }
    const bool function = result == KEY_CODE_YES;
    if ((function && key == KEY_RESIZE) || (!function && key == kRedrawKey)) {
      Redraw(terminal);
      if (milliseconds >= 0) return kNoKey;
      continue;
    }
    // While the terminal is too small the screen is not there to act on.
    if (terminal.tooSmall) continue;
    if (function && key == KEY_MOUSE) {
      const int event = MouseEvent(terminal);
      if (event != kNoKey) return event;
      if (milliseconds >= 0) return kNoKey;
      continue;
    }
    return function ? kFunctionKeyBase + static_cast<int>(key) : static_cast<int>(key);
  }
}

void RingBell(Terminal& terminal) {
  if (!terminal.open) return;
  beep();
  refresh();
}

void DiscardTerminalInput(Terminal& terminal) {
  if (terminal.open) flushinp();
}

void SuspendTerminal(Terminal& terminal) {
  if (!terminal.open) return;
  held = 0;
  def_prog_mode();
  endwin();
}

void ResumeTerminal(Terminal& terminal) {
  if (!terminal.open) return;
  reset_prog_mode();
  held = 1;
  continued = 0;
  Redraw(terminal);
}

void CloseTerminal(Terminal& terminal) {
  if (!terminal.open) return;
  SetCursor(true);
  endwin();
  RemoveSignalHandlers();
  terminal.open = false;
}

}  // namespace quarn
