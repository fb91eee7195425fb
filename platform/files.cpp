#include "platform/files.h"
#include "platform/signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

namespace quarn {
namespace {

constexpr const char* kNullDevice = "/dev/null";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// A directory's entries by their lower-case names, the first entry of each folded name winning, as
// a scan of the directory would find it. Reading a crowded directory on every open whose case
// differs from the file's made each open cost the size of the folder; a listing is read once and
// kept while the directory's change time says nothing has changed in it (the change time, unlike
// the modification time, cannot be set back by anyone).
struct Listing {
  timespec changed{};
  std::unordered_map<std::string, std::string> byFoldedName;
};

struct DirectoryKey {
  dev_t device;
  ino_t inode;
  bool operator==(const DirectoryKey&) const = default;
};

struct DirectoryKeyHash {
  std::size_t operator()(const DirectoryKey& key) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 31 + key.device);
  }
};

// Process-wide, like the kernel's own cache of names: a listing stands for a directory as it is
// found, by whichever process changed it last, so it is kept by the directory's identity.
std::unordered_map<DirectoryKey, Listing, DirectoryKeyHash>& Listings() {
  static std::unordered_map<DirectoryKey, Listing, DirectoryKeyHash> listings;
  return listings;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// File times advance in ticks of a few milliseconds: a change made in the tick the listing was read
// in may leave the time as it was. A listing of a directory changed that recently is used once only.
// A file system that keeps whole seconds only (ext3, vfat, some network ones) shows it by a change
// time without nanoseconds; there the tick is taken as two seconds.
bool ChangedJustNow(const timespec& changed) {
  const long long tick = changed.tv_nsec == 0 ? 2'000'000'000LL : 20'000'000LL;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  long long age = (static_cast<long long>(now.tv_sec) - changed.tv_sec) * 1'000'000'000LL +
                  (now.tv_nsec - changed.tv_nsec);
  return age < tick;
}

bool ReadListing(const std::string& directory, Listing& listing) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return false;
  listing.byFoldedName.clear();
  while (dirent* entry = readdir(dir)) listing.byFoldedName.emplace(LowerCase(entry->d_name), entry->d_name);
  closedir(dir);
  return true;
}

// The entry of `directory` that is `component` exactly, or else under another case; empty if none.
std::string FindComponent(const std::string& directory, std::string_view component) {
  std::string exact = directory + std::string(component);
  if (Exists(exact)) return std::string(component);
  std::string path = directory.empty() ? "." : directory;
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return {};
  Listing once;
  Listing* listing = &once;
  if (!ChangedJustNow(status.st_ctim)) listing = &Listings()[{status.st_dev, status.st_ino}];
  if (listing == &once || !SameTime(listing->changed, status.st_ctim)) {
    listing->changed = status.st_ctim;
    if (!ReadListing(path, *listing)) {
      listing->changed = {};
      return {};
    }
  }
  auto found = listing->byFoldedName.find(LowerCase(component));
  return found == listing->byFoldedName.end() ? std::string() : found->second;
}

std::vector<std::string_view> Components(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Maps every component but the last; `last` receives the last component as typed.
std::string DirectoryPath(std::string_view dosName, std::string_view& last) {
  std::vector<std::string_view> parts = Components(dosName);
  std::string path;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part.empty() || part == "." || part == "..") {
      path += std::string(part) + "/";
      continue;
    }
    std::string found = FindComponent(path, part);
    path += (found.empty() ? std::string(part) : found) + "/";
  }
  last = parts.back();
  return path;
}

bool IsTheNullDevice(const struct stat& status) {
  struct stat null;
  return stat(kNullDevice, &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == status.st_rdev;
}

// The system reads a name only up to a NUL byte, so "ab<NUL>cd" would quietly be the file "ab".
bool HoldsNul(std::string_view dosName, IoError& error) {
  if (dosName.find('\0') == std::string_view::npos) return false;
  error = {std::string(dosName.substr(0, dosName.find('\0'))), "a file name cannot hold a NUL byte"};
  return true;
}

void DropScratch(OutputFile& file) {
  unlink(file.scratch.c_str());
  ForgetOnSignal(file.signalSlot);
  file.signalSlot = -1;
}

}  // namespace

std::string IoErrorText(const IoError& error) { return error.file + ": " + error.reason; }

IoError SystemError(std::string_view file) { return {std::string(file), std::strerror(errno)}; }

bool IsNullDevice(std::string_view dosName) {
  std::size_t slash = dosName.rfind('/');
  std::string_view base = slash == std::string_view::npos ? dosName : dosName.substr(slash + 1);
  std::size_t dot = base.find('.');
  return SameIgnoringCase(base.substr(0, dot), "NUL");
}

std::string ExistingPath(std::string_view dosName) {
  if (IsNullDevice(dosName)) return kNullDevice;
  std::string_view last;
  std::string directory = DirectoryPath(dosName, last);
  std::string found = FindComponent(directory, last);
  return directory + (found.empty() ? std::string(last) : found);
}

std::string CreationPath(std::string_view dosName) {
  if (IsNullDevice(dosName)) return kNullDevice;
  std::string_view last;
  std::string directory = DirectoryPath(dosName, last);
  std::string found = FindComponent(directory, last);
  return directory + (found.empty() ? LowerCase(last) : found);
}

bool FileExists(std::string_view dosName) {
  struct stat status;
  return stat(ExistingPath(dosName).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::uint64_t> FileSize(std::string_view dosName) {
  struct stat status;
  if (stat(ExistingPath(dosName).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::int64_t> FileModificationTime(std::string_view dosName) {
  struct stat status;
  if (stat(ExistingPath(dosName).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

bool RemoveFile(std::string_view dosName) {
  if (IsNullDevice(dosName)) return true;
  return unlink(ExistingPath(dosName).c_str()) == 0;
}

std::uint64_t FreeDiskSpace() {
  struct statvfs status;
  if (statvfs(".", &status) != 0) return 0;
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

bool OpenInput(std::string_view dosName, int& fd, IoError& error, NameForm form) {
  fd = -1;
  if (HoldsNul(dosName, error)) return false;
  std::string path = form == NameForm::kHost ? std::string(dosName) : ExistingPath(dosName);
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(dosName);
    return false;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    error = SystemError(dosName);
  } else if (S_ISDIR(status.st_mode)) {
    error = {std::string(dosName), "Is a directory"};
  } else if (S_ISCHR(status.st_mode) && !IsTheNullDevice(status)) {
    error = {std::string(dosName), "not a regular file"};
  } else {
    return true;
  }
  close(fd);
  fd = -1;
  return false;
}

bool ReadWholeFile(std::string_view dosName, std::string& contents, IoError& error, NameForm form) {
  int fd;
  if (!OpenInput(dosName, fd, error, form)) return false;
  contents.clear();
  char buffer[65536];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      error = SystemError(dosName);
      close(fd);
      return false;
    }
    if (count == 0) break;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return true;
}

namespace {

// A device, a FIFO or a socket cannot be replaced by a file without destroying it (as root,
// /dev/full would become a plain file), so it is opened and written where it is.
bool IsStreamTarget(const struct stat& status) {
  return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode) ||
         S_ISSOCK(status.st_mode);
}

// A socket is not opened as a file is. One the program holds already (a standard output that is a
// socket, named /proc/self/fd/N) is written through a copy of its descriptor; any other is a named
// socket, which is connected to.
int OpenSocket(const std::string& path, const struct stat& target) {
  for (int held = 0; held < 1024; ++held) {
    struct stat status;
    if (fstat(held, &status) == 0 && S_ISSOCK(status.st_mode) && status.st_dev == target.st_dev &&
        status.st_ino == target.st_ino)
      return fcntl(held, F_DUPFD_CLOEXEC, 0);
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int failed = errno;
    close(fd);
    errno = failed;
    fd = -1;
  }
  return fd;
}

// Opened without waiting, a FIFO that nobody reads fails at once; the writes that follow wait as
// usual.
bool OpenInPlace(OutputFile& file, const struct stat& target, IoError& error) {
  file.scratch.clear();
  int fd = S_ISSOCK(target.st_mode)
               ? OpenSocket(file.target, target)
               : open(file.target.c_str(), O_WRONLY | O_CLOEXEC | (file.failWithoutReader ? O_NONBLOCK : 0));
  if (fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) file.stream = fdopen(fd, "wb");
  if (file.stream == nullptr) {
    error = SystemError(file.name);
    if (fd >= 0) close(fd);
    return false;
  }
  return true;
}

// The path a chain of links ends at, followed one link at a time because its end need not exist
// (realpath gives up there). A chain that does not end is left to fail when the file is made.
std::string ThroughLinks(std::string path) {
  constexpr int kLongestChain = 40;
  for (int step = 0; step < kLongestChain; ++step) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::string named(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096) + 1, '\0');
    ssize_t length = readlink(path.c_str(), named.data(), named.size());
    if (length < 0 || static_cast<std::size_t>(length) >= named.size()) return path;
    named.resize(static_cast<std::size_t>(length));
    std::size_t slash = path.rfind('/');
    path = named.starts_with('/') || slash == std::string::npos ? named : path.substr(0, slash + 1) + named;
  }
  return path;
}

// The hidden file is named after the target, and is that many characters longer: a target whose
// name is as long as the file system allows gets a hidden name cut short, so that it can be written.
std::string HiddenName(const std::string& directory, const std::string& base) {
  constexpr std::string_view kUnique = ".XXXXXX";
  long longest = pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  std::size_t room = longest > 0 ? static_cast<std::size_t>(longest) : 255;
  std::size_t kept = std::min(base.size(), room > kUnique.size() + 1 ? room - kUnique.size() - 1 : 1);
  return "." + base.substr(0, kept) + std::string(kUnique);
}

}  // namespace

namespace {

// A write that failed earlier in the run, unless it went through WriteOutput, left only the stream's
// error flag: errno has been set by whatever ran since. The hidden file, about to be dropped, is written on to learn why (a few
// blocks, as the first may still fit in the last one the file has); a target written in place is
// not touched again.
IoError EarlierWriteError(const OutputFile& file) {
  if (file.failure != 0) return {file.name, std::strerror(file.failure)};
  int fd = fileno(file.stream);
  if (!file.scratch.empty() && lseek(fd, 0, SEEK_END) >= 0) {
    const char probe[4096] = {};
    for (int block = 0; block < 16; ++block)
      if (write(fd, probe, sizeof probe) < 0) return SystemError(file.name);
  }
  return {file.name, "write error"};
}

}  // namespace

bool CreateOutput(OutputFile& file, std::string_view dosName, IoError& error) {
  if (HoldsNul(dosName, error)) return false;
  file.name = std::string(dosName);
  file.target = file.form == NameForm::kHost ? std::string(dosName) : CreationPath(dosName);
  struct stat status;
  bool exists = stat(file.target.c_str(), &status) == 0;  // through every link
  // A chain of links that comes round to itself names no file; written through, the link itself
  // would be replaced by a plain file.
  if (!exists && errno == ELOOP) {
    error = SystemError(dosName);
    return false;
  }
  if (exists && S_ISDIR(status.st_mode)) {
    error = {file.name, "Is a directory"};
    return false;
  }
  if (exists && IsStreamTarget(status)) return OpenInPlace(file, status, error);
  // A link is written through: the file it names is replaced, or made when it does not exist yet,
  // and the link stays.
  file.target = ThroughLinks(file.target);
  std::size_t slash = file.target.rfind('/');
  std::string directory = slash == std::string::npos ? "" : file.target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? file.target : file.target.substr(slash + 1);
  file.scratch = directory + HiddenName(directory, base);
  SignalHold hold;
  HoldEndingSignals(hold);
  int fd = mkstemp(file.scratch.data());
  if (fd >= 0)
    file.signalSlot = file.keepOnSignal ? KeepOnSignal(file.scratch, file.target) : RemoveOnSignal(file.scratch);
  int made = errno;
  ReleaseEndingSignals(hold);
  if (fd < 0) {
    errno = made;
    error = SystemError(dosName);
    return false;
  }
  // A replaced file keeps its permissions; a new one gets what the user's umask allows.
  mode_t mode;
  if (exists) {
    mode = status.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  file.stream = fdopen(fd, "wb");
  if (file.stream == nullptr) {
    error = SystemError(dosName);
    close(fd);
    DropScratch(file);
    return false;
  }
  return true;
}

namespace {

bool Flushed(OutputFile& file, IoError& error) {
  if (std::fflush(file.stream) != 0) {
    error = SystemError(file.name);
    return false;
  }
  if (std::ferror(file.stream)) {
    error = EarlierWriteError(file);
    return false;
  }
  return true;
}

bool PutInPlace(OutputFile& file, IoError& error) {
  if (rename(file.scratch.c_str(), file.target.c_str()) != 0) {
    error = SystemError(file.name);
    return false;
  }
  ForgetOnSignal(file.signalSlot);
  file.signalSlot = -1;
  return true;
}

}  // namespace

void WriteOutput(OutputFile& file, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file.stream) != text.size() && file.failure == 0)
    file.failure = errno;
}

void FlushOutput(OutputFile& file) {
  if (std::fflush(file.stream) != 0 && file.failure == 0) file.failure = errno;
}

bool CommitOutput(OutputFile& file, IoError& error) {
  bool written = Flushed(file, error);
  if (std::fclose(file.stream) != 0 && written) {
    written = false;
    error = SystemError(file.name);
  }
  file.stream = nullptr;
  if (file.scratch.empty()) return written;
  written = written && PutInPlace(file, error);
  if (!written) DropScratch(file);
  return written;
}

bool CommitAndGoOn(OutputFile& file, IoError& error) {
  if (!Flushed(file, error)) return false;
  if (file.scratch.empty()) return true;
  if (!PutInPlace(file, error)) return false;
  file.scratch.clear();
  return true;
}

void AbandonOutput(OutputFile& file) {
  if (file.stream != nullptr) std::fclose(file.stream);
  file.stream = nullptr;
  if (!file.scratch.empty()) DropScratch(file);
}

bool WriteWholeFile(std::string_view dosName, std::string_view contents, IoError& error,
                    ReaderWait wait) {
  OutputFile file;
  file.failWithoutReader = wait == ReaderWait::FailAtOnce;
  if (!CreateOutput(file, dosName, error)) return false;
  std::fwrite(contents.data(), 1, contents.size(), file.stream);
  return CommitOutput(file, error);
}

}  // namespace quarn
