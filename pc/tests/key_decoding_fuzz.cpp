// The terminal's key decoding: any bytes typed at the terminal, escape sequences of every kind
// among them (cut short, run together, unknown, a mouse report), become keys of the PC's keyboard
// or nothing, never a crash or a hang. The workbench's terminal code runs on a pseudo-terminal
// that stands in for the user's, opened once; a thread empties what the terminal draws.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "pc/keys.h"
#include "pc/terminal.h"
#include "pc/text_screen.h"

namespace {

struct StandIn {
  int master = -1;
  quarn::Terminal terminal;
  quarn::TextScreen screen;
  bool open = false;
};

StandIn& OpenStandIn() {
  static StandIn standIn = [] {
    StandIn made;
    int slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&made.master, &slave, nullptr, nullptr, &size) != 0) return made;
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    setenv("TERM", "xterm", 1);
    std::string reason;
    made.open = quarn::OpenTerminal(made.terminal, reason);
    // Typed bytes are keys only: no Ctrl-C, Ctrl-Z or Ctrl-S may act on the terminal itself.
    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    std::thread([master = made.master] {
      char drawn[4096];
      while (read(master, drawn, sizeof drawn) > 0) {
      }
    }).detach();
    quarn::Present(made.terminal, made.screen, false);
    return made;
  }();
  return standIn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StandIn& standIn = OpenStandIn();
  if (!standIn.open) return 0;
  // The terminal's queue of typed bytes holds a few KiB; more would wait for ever to be typed.
  constexpr std::size_t kLongestTyping = 1024;
  if (size > kLongestTyping) size = kLongestTyping;
  for (std::size_t written = 0; written < size;) {
    ssize_t count = write(standIn.master, data + written, size - written);
    if (count <= 0) return 0;
    written += static_cast<std::size_t>(count);
  }
  quarn::Keys keys;
  keys.terminal = &standIn.terminal;
  // Every key the bytes make (F1, F10 and clicks too), until the terminal has nothing more within the escape delay.
  quarn::ScreenCell click;
  while (quarn::KeyWaiting(keys, 50)) quarn::ReadCommandKey(keys, click);
  return 0;
}
