#include "platform/signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace quarn {
namespace {

// A run holds few scratch files at once (listing, object, map, load file, two work files); the table
// is fixed so that the handler touches no allocator.
constexpr int kSlots = 16;
constexpr std::size_t kLongestPath = 4096;
constexpr int kRestorers = 4;
// SIGPIPE among them: an output written in place to a FIFO or a socket whose reader went away ends
// the run as a signal from the user does.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

struct Slot {
  std::atomic<bool> used{false};
  char path[kLongestPath];
  char target[kLongestPath];  // empty: the file is removed; else it takes this name
};

Slot slots[kSlots];
void (*restorers[kRestorers])() = {};
std::atomic<int> restorerCount{0};

void CleanUp() {
  int count = restorerCount.load();
  for (int i = 0; i < count; ++i) restorers[i]();
  for (Slot& slot : slots) {
    if (!slot.used.load()) continue;
    if (slot.target[0] != '\0') {
      rename(slot.path, slot.target);
    } else {
      unlink(slot.path);
    }
    slot.used.store(false);
  }
}

void CleanUpAndResignal(int signal) {
  CleanUp();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    // A signal the user's shell set to be ignored (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = CleanUpAndResignal;
    sigemptyset(&action.sa_mask);
    for (int blocked : kEndingSignals) sigaddset(&action.sa_mask, blocked);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void CleanUpAsForASignal() {
  SignalHold hold;
  HoldEndingSignals(hold);
  CleanUp();
  ReleaseEndingSignals(hold);
}

void HoldEndingSignals(SignalHold& hold) {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &hold.previous);
}

void ReleaseEndingSignals(const SignalHold& hold) { sigprocmask(SIG_SETMASK, &hold.previous, nullptr); }

int RemoveOnSignal(const std::string& path) { return KeepOnSignal(path, ""); }

int KeepOnSignal(const std::string& path, const std::string& target) {
  if (path.size() >= kLongestPath || target.size() >= kLongestPath) return -1;
  InstallHandlers();
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[i];
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::memcpy(slot.target, target.c_str(), target.size() + 1);
    slot.used.store(true);
    return i;
  }
  return -1;
}

void ForgetOnSignal(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].used.store(false);
}

void RestoreOnSignal(void (*restore)()) {
  InstallHandlers();
  int count = restorerCount.load();
  for (int i = 0; i < count; ++i)
    if (restorers[i] == restore) return;
  if (count == kRestorers) return;
  restorers[count] = restore;
  restorerCount.store(count + 1);
}

}  // namespace quarn
