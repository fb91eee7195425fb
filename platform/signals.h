// What a program leaves behind when SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE ends it: the scratch
// files of its outputs and the work files it made are removed, the terminal is put back, and the
// program then dies of the signal as it would have, so that a shell or make sees the signal and not
// an exit.
#pragma once

#include <csignal>
#include <string>

namespace quarn {

// Ending signals wait while a file is made and entered in the table below, so that none can end the
// run between the two and leave the file behind.
struct SignalHold {
  sigset_t previous;
};
void HoldEndingSignals(SignalHold& hold);
void ReleaseEndingSignals(const SignalHold& hold);

// A path to remove if a signal ends the run. The slot is given back with ForgetOnSignal once the file
// has been committed or removed by the program itself; -1 means the table was full (no cleanup).
int RemoveOnSignal(const std::string& path);
void ForgetOnSignal(int slot);

// A file that a signal ending the run puts in the place of `target` instead of removing it: the
// record of a session, worth more whole to the last line written than not at all.
int KeepOnSignal(const std::string& path, const std::string& target);

// What a signal would do to the files and the terminal, for a run that ends at once for another
// reason (memory exhausted): the files in the table are removed or put in place, and forgotten.
void CleanUpAsForASignal();

// A function run first when a signal ends the run (terminal modes back); it must be
// async-signal-safe. Registering one twice keeps one.
void RestoreOnSignal(void (*restore)());

}  // namespace quarn
