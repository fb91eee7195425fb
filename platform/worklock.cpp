#include "platform/worklock.h"
#include "platform/signals.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quarn {
namespace {

// Why a work file found under its name may not be used; empty when it may.
const char* RefusalOf(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return "not a regular file (a link, a folder, a FIFO or a device)";
  if (status.st_uid != geteuid()) return "owned by another user";
  if (status.st_nlink != 1) return "has other names (hard links)";
  return nullptr;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

// Opens the existing work file without following a link and without waiting on a FIFO; the
// descriptor is checked again, as the name may have been changed between the look and the open.
int OpenFoundWorkFile(const std::string& path, std::string_view dosName, IoError& error) {
  struct stat named;
  if (lstat(path.c_str(), &named) != 0) return -1;
  if (const char* refusal = RefusalOf(named)) {
    error = {std::string(dosName), refusal};
    errno = EPERM;
    return -1;
  }
  int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) error = SystemError(dosName);
    return -1;
  }
  struct stat opened;
  const char* refusal = fstat(fd, &opened) != 0 ? "cannot be examined" : RefusalOf(opened);
  if (refusal == nullptr && SameFile(opened, named)) return fd;
  close(fd);
  error = {std::string(dosName), refusal != nullptr ? refusal : "changed while it was opened"};
  errno = EPERM;
  return -1;
}

}  // namespace

bool LockWorkFile(WorkFileLock& lock, std::string_view dosName, IoError& error) {
  std::string path = CreationPath(dosName);
  // A run that held the lock may have deleted the file meanwhile; then the lock we got is on a file
  // nobody will use, and we try again on the one the name now stands for.
  for (;;) {
    // A work file this run makes is its own to remove if a signal ends the run.
    SignalHold hold;
    HoldEndingSignals(hold);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    int opening = errno;
    bool made = fd >= 0;
    if (made) lock.signalSlot = RemoveOnSignal(path);
    ReleaseEndingSignals(hold);
    errno = opening;
    if (!made && errno == EEXIST) {
      error = {};
      fd = OpenFoundWorkFile(path, dosName, error);
      if (fd < 0 && errno == ENOENT) continue;  // removed between the two opens
      if (fd < 0) {
        if (error.file.empty()) error = SystemError(dosName);
        return false;
      }
    }
    if (fd < 0) {
      error = SystemError(dosName);
      return false;
    }
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error = SystemError(dosName);
        if (made) unlink(path.c_str());
        close(fd);
        UnlockWorkFile(lock);
        return false;
      }
    }
    struct stat locked, named;
    if (fstat(fd, &locked) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(locked, named)) {
      lock.fd = fd;
      lock.path = path;
      return true;
    }
    close(fd);
    UnlockWorkFile(lock);
  }
}

std::FILE* OpenLockedWorkFile(const WorkFileLock& lock) {
  if (lock.fd < 0) {
    errno = EBADF;
    return nullptr;
  }
  if (ftruncate(lock.fd, 0) != 0 || lseek(lock.fd, 0, SEEK_SET) != 0) return nullptr;
  int fd = fcntl(lock.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "w+b");
  if (stream == nullptr) close(fd);
  return stream;
}

bool HoldMemoryWorkFile(WorkFileLock& lock, std::string_view dosName, IoError& error) {
  lock = WorkFileLock{};
  lock.fd = memfd_create(std::string(dosName).c_str(), MFD_CLOEXEC);
  if (lock.fd < 0) {
    error = SystemError(dosName);
    return false;
  }
  lock.inMemory = true;
  return true;
}

void DeleteWorkFile(WorkFileLock& lock) {
  if (lock.fd < 0) return;
  // Forgotten first: once the name is free, a file under it may be another run's.
  ForgetOnSignal(lock.signalSlot);
  lock.signalSlot = -1;
  // A file of that name on disk is another run's.
  if (!lock.inMemory) unlink(lock.path.c_str());
  UnlockWorkFile(lock);
}

void UnlockWorkFile(WorkFileLock& lock) {
  if (lock.fd >= 0) close(lock.fd);
  lock.fd = -1;
  ForgetOnSignal(lock.signalSlot);
  lock.signalSlot = -1;
}

}  // namespace quarn
