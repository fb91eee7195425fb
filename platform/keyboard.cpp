#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/signals.h"

namespace quarn {
namespace {

// A signal or exit during a run must not leave the user's terminal mute. The handler can reach no
// caller's record, so the mode to restore is kept here as well, for the one watch that is on.
volatile std::sig_atomic_t restoreDescriptor = -1;
termios restoreMode{};

void RestoreOnExit() {
  if (restoreDescriptor >= 0) tcsetattr(restoreDescriptor, TCSANOW, &restoreMode);
}

void InstallRestorers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreOnExit);
  RestoreOnSignal(RestoreOnExit);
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
