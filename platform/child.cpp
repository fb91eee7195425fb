/*
 * Finds programs on the host and runs them as child processes in the foreground. FindProgram turns
 * a name into the path of an executable file, EditorCommand builds on it to make a whole argument
 * list, and RunChild starts such a list and blocks until the child has ended. While it waits, this
 * process ignores the keyboard's interrupt and quit signals, and the child is started with their
 * default actions. WaitForTerminalKey stands apart and holds the terminal until a key is pressed.
 */
#include "platform/child.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>

#include "platform/files.h"

extern char** environ;

namespace quarn {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  // The regular file test is needed because a directory can pass the X_OK check as well.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindIn(std::string_view directory, std::string_view name) {
  std::string candidate = ExistingPath(std::string(directory) + "/" + std::string(name));
  if (IsExecutableFile(candidate)) return candidate;
  return std::nullopt;
}

// The non-empty runs of `text` between any of the `separators`.
std::vector<std::string> Words(std::string_view text, std::string_view separators) {
  std::vector<std::string> words;
  std::size_t start = text.find_first_not_of(separators);
  while (start != std::string_view::npos) {
    // The last word has no separator after it; min turns npos into the text's end. For " a  b" the
    // words are at 1 to 2 and 4 to 5. Quotes have no special meaning.
    std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    words.emplace_back(text.substr(start, end - start));
    start = text.find_first_not_of(separators, end);
  }
  return words;
}

// The child of a program that ignores Ctrl-C must not inherit the ignoring.
struct HeldSignals {
  struct sigaction interrupt{}, quit{};
};

void HoldSignals(HeldSignals& held) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &held.interrupt);
  sigaction(SIGQUIT, &ignore, &held.quit);
}

void ReleaseSignals(const HeldSignals& held) {
  sigaction(SIGINT, &held.interrupt, nullptr);
  sigaction(SIGQUIT, &held.quit, nullptr);
}

// The result tells whether the child could be started, not how it ended.
ChildRun SpawnAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return {false, "no program named"};
  std::vector<char*> pointers;
  // The pointers borrow the strings of `argv`, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  // An ignored signal stays ignored across exec, so the two that HoldSignals ignores must be reset
  // here. SIGPIPE and SIGXFSZ are reset as well, in case this process ignores them.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  // The mask of blocked signals is inherited too, so the child gets an empty one.
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  // Without these flags the set and the mask stored above would have no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t child = 0;
  const bool byPath = argv[0].find('/') != std::string::npos;
  int failure = byPath ? posix_spawn(&child, pointers[0], nullptr, &attributes, pointers.data(), environ)
                       : posix_spawnp(&child, pointers[0], nullptr, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // The spawn functions return the error number rather than setting errno.
  if (failure != 0) return {false, std::strerror(failure)};
  int status = 0;
  // A signal handled here can interrupt the wait; giving up then would go on while the child still
  // runs.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return {true, {}};
}

}  // namespace

std::vector<std::string> TailArguments(std::string_view tail) { return Words(tail, " "); }

std::string WithoutExe(std::string_view name) {
  // A bare ".exe" is left whole, so the result is never emptied. Setting bit 0x20 folds capitals:
  // "EDIT.EXE" gives "EDIT".
  if (name.size() > 4) {
    std::string_view end = name.substr(name.size() - 4);
    bool exe = end[0] == '.';
    for (std::size_t i = 1; i < 4; ++i) exe = exe && (end[i] | 0x20) == ".exe"[i];
    if (exe) name.remove_suffix(4);
  }
  return std::string(name);
}

std::string OwnDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  // readlink adds no terminating zero, so the length it returns marks the end.
  std::string own(path, static_cast<std::size_t>(length));
  std::size_t slash = own.rfind('/');
  return slash == std::string::npos ? std::string() : own.substr(0, slash);
}

std::optional<std::string> FindProgram(std::string_view name, std::string_view beside,
                                       std::string_view pathList) {
  if (name.empty()) return std::nullopt;
  // A name with a slash is a path of its own: neither `beside` nor the list is tried for it.
  if (name.find('/') != std::string_view::npos) {
    std::string path = ExistingPath(name);
    if (IsExecutableFile(path)) return path;
    return std::nullopt;
  }
  if (!beside.empty())
    if (auto found = FindIn(beside, name)) return found;
  std::size_t start = 0;
  // With `<=` a trailing colon still counts as an empty entry: "/bin:" gives "/bin", then start 5
  // equals the size and gives ".".
  while (!pathList.empty() && start <= pathList.size()) {
    std::size_t colon = pathList.find(':', start);
    if (colon == std::string_view::npos) colon = pathList.size();
    std::string_view directory = pathList.substr(start, colon - start);
    // An empty PATH entry means the current directory, by the old convention.
    if (auto found = FindIn(directory.empty() ? "." : directory, name)) return found;
    start = colon + 1;
  }
  return std::nullopt;
}

std::vector<std::string> EditorCommand(const std::vector<std::string>& files, std::string_view beside,
                                       std::string_view pathList, std::string_view visual,
                                       std::string_view editor) {
  std::vector<std::string> command;
  if (auto own = FindProgram("quarnedt", beside, pathList)) {
    command.push_back(*own);
  } else {
    // Splitting into words lets the setting carry options, as in "vi -R". A setting of blanks
    // alone counts as unset.
    command = Words(visual, " \t");
    if (command.empty()) command = Words(editor, " \t");
    if (command.empty()) command.push_back("vi");
    // When nothing is found the name stays as it is, and the failure shows up when the command is
    // run.
    if (auto found = FindProgram(command[0], "", pathList)) command[0] = *found;
  }
  // The editor is no program of the kit, so it is given the host name of the file the kit's
  // programs would use for the same DOS name.
  for (const std::string& file : files)
    command.push_back(FileExists(file) ? ExistingPath(file) : CreationPath(file));
  return command;
}

ChildRun RunChild(const std::vector<std::string>& argv) {
  HeldSignals held;
  HoldSignals(held);
  ChildRun run = SpawnAndWait(argv);
  ReleaseSignals(held);
  return run;
}

void WaitForTerminalKey() {
  if (!isatty(STDIN_FILENO)) return;
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios single = saved;
  // Without ICANON a byte arrives before Enter is pressed. ISIG is not touched, so Ctrl-C and
  // Ctrl-Z keep their effect.
  single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  char key;
  // A stop and `fg` give the terminal back in the shell's line mode: the single-key mode is set
  // again before every read that a signal interrupted.
  do {
    tcsetattr(STDIN_FILENO, TCSANOW, &single);
  } while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR);
  // An arrow or function key sends several bytes; the rest of them must not reach the screen.
  usleep(30000);
  // TCSAFLUSH throws away the input not yet read, including the bytes that came in during the
  // pause.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}

}  // namespace quarn
