// The work files ("$TEMP.DAT", "$NLIB.DAT") keep fixed names in the current directory, so two runs
// in one directory at once would write over each other's. A run holds an exclusive lock on each of
// its work files; a second run waits for the first. A fixed name in a folder others can write is
// also a trap: a link or a FIFO put there in advance would have the run write into whatever it
// names. A work file is therefore made new, or taken only when it is a plain file of the user's
// with no other name, and is used through the descriptor that was checked, never by name again.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace quarn {

struct WorkFileLock {
  int fd = -1;
  std::string path;     // the host path the lock was taken on: what DeleteWorkFile removes
  int signalSlot = -1;  // set when this run made the file: a signal then removes it
  bool inMemory = false;  // no file of that name: the work file lives in memory only
};

// Creates the work file if need be and locks it. Refused by name: a link, anything but a regular
// file, a file of another user, a file with other names (hard links).
bool LockWorkFile(WorkFileLock& lock, std::string_view dosName, IoError& error);

// A work file in memory, which no other run can see: for a run that must write nothing to disk
// (an editor's assembly of its buffer). Used as a locked one is; deleting it only frees it.
bool HoldMemoryWorkFile(WorkFileLock& lock, std::string_view dosName, IoError& error);

// A stream for reading and writing the locked work file, emptied first; nullptr with errno set
// when it cannot be had. Closing the stream keeps the lock.
std::FILE* OpenLockedWorkFile(const WorkFileLock& lock);

// Deletes the work file while still holding the lock, then lets go of it. Harmless when the lock
// was never taken, so a start that failed half-way removes what it made. The file is the one the
// lock was taken on: its name is not looked up again, which could fail (with no descriptor left
// to read the folder) or find another file.
void DeleteWorkFile(WorkFileLock& lock);

// Lets go of the lock and leaves the file on disk.
void UnlockWorkFile(WorkFileLock& lock);

}  // namespace quarn
