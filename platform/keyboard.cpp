#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/signals.h"

namespace quarn {
namespace {

// A signal or exit during a run must not leave the user's terminal mute. The handler can reach no
// caller's record, so the mode to restore is kept here as well, for the one watch that is on.
volatile std::sig_atomic_t restoreDescriptor = -1;
termios restoreMode{};
termios watchingMode{};

void RestoreOnExit() {
  if (restoreDescriptor >= 0) tcsetattr(restoreDescriptor, TCSANOW, &restoreMode);
}

// A run stopped from outside (SIGTSTP) and continued with fg finds the terminal in whatever mode
// the shell left it, which echoes keys and holds them until Enter: the watching mode is set again,
// once the run has the terminal in the foreground (continued in the background it must not take
// the terminal from the shell).
void WatchAgainOnContinue(int) {
  int saved = errno;
  int descriptor = restoreDescriptor;
  if (descriptor >= 0 && tcgetpgrp(descriptor) == getpgrp()) tcsetattr(descriptor, TCSANOW, &watchingMode);
  errno = saved;
}

void InstallRestorers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreOnExit);
  RestoreOnSignal(RestoreOnExit);
  struct sigaction action {};
  action.sa_handler = WatchAgainOnContinue;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &action, nullptr);
}

}  // namespace

void BeginKeyWatch(KeyWatch& watch, std::FILE* in) {
  if (watch.active || in == nullptr) return;
  int descriptor = fileno(in);
  if (descriptor < 0 || !isatty(descriptor) || tcgetattr(descriptor, &watch.saved) != 0) return;
  termios watching = watch.saved;
  // ISIG off as well: Ctrl-C is then one more key that stops the run, not the end of the session.
  watching.c_lflag &= ~(ICANON | ECHO | ISIG);
  watching.c_cc[VMIN] = 0;
  watching.c_cc[VTIME] = 0;
  InstallRestorers();
  restoreMode = watch.saved;
  watchingMode = watching;
  restoreDescriptor = descriptor;
  if (tcsetattr(descriptor, TCSANOW, &watching) != 0) {
    restoreDescriptor = -1;
    return;
  }
  watch.descriptor = descriptor;
  watch.active = true;
}

bool KeyPressed(KeyWatch& watch) {
  if (!watch.active) return false;
  bool pressed = false;
  pollfd waiting{watch.descriptor, POLLIN, 0};
  while (poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0) {
    char keys[64];
    if (read(watch.descriptor, keys, sizeof keys) <= 0) break;
    pressed = true;
  }
  return pressed;
}

void EndKeyWatch(KeyWatch& watch) {
  if (!watch.active) return;
  tcsetattr(watch.descriptor, TCSANOW, &watch.saved);
  restoreDescriptor = -1;
  watch.active = false;
  watch.descriptor = -1;
}

}  // namespace quarn
