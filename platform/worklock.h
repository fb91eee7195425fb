// The work files ("$TEMP.DAT", "$NLIB.DAT", "$$LNK.DAT") keep fixed names in the current directory,
// so two runs in one directory at once would write over each other's. A run holds an exclusive lock
// on each of its work files; a second run waits for the first.
#pragma once

#include <string_view>

#include "platform/files.h"

namespace quarn {

struct WorkFileLock {
  int fd = -1;
  int signalSlot = -1;  // set when this run made the file: a signal then removes it
};

// Creates the work file if need be and locks it; the file may then be written and read by its name.
bool LockWorkFile(WorkFileLock& lock, std::string_view dosName, IoError& error);

// Deletes the work file while still holding the lock, then lets go of it.
void DeleteWorkFile(WorkFileLock& lock, std::string_view dosName);

// Lets go of the lock and leaves the file on disk.
void UnlockWorkFile(WorkFileLock& lock);

}  // namespace quarn
