#include "platform/worklock.h"
#include "platform/signals.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quarn {

bool LockWorkFile(WorkFileLock& lock, std::string_view dosName, IoError& error) {
  std::string path = CreationPath(dosName);
  // A run that held the lock may have deleted the file meanwhile; then the lock we got is on a file
  // nobody will use, and we try again on the one the name now stands for.
  for (;;) {
    // A work file this run makes is its own to remove if a signal ends the run.
    SignalHold hold;
    HoldEndingSignals(hold);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int opening = errno;
    bool made = fd >= 0;
    if (made) lock.signalSlot = RemoveOnSignal(path);
    ReleaseEndingSignals(hold);
    errno = opening;
    if (!made && errno == EEXIST) fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;  // removed between the two opens
    if (fd < 0) {
      error = SystemError(dosName);
      return false;
    }
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error = SystemError(dosName);
        close(fd);
        UnlockWorkFile(lock);
        return false;
      }
    }
    struct stat locked, named;
    if (fstat(fd, &locked) == 0 && stat(path.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
        locked.st_dev == named.st_dev) {
      lock.fd = fd;
      return true;
    }
    close(fd);
    UnlockWorkFile(lock);
  }
}

void DeleteWorkFile(WorkFileLock& lock, std::string_view dosName) {
  // Forgotten first: once the name is free, a file under it may be another run's.
  ForgetOnSignal(lock.signalSlot);
  lock.signalSlot = -1;
  RemoveFile(dosName);
  UnlockWorkFile(lock);
}

void UnlockWorkFile(WorkFileLock& lock) {
  if (lock.fd >= 0) close(lock.fd);
  lock.fd = -1;
  ForgetOnSignal(lock.signalSlot);
  lock.signalSlot = -1;
}

}  // namespace quarn
