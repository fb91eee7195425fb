// Starting another program and waiting for it: always with an argument vector, never through a shell,
// so that no name or file name typed by the user can turn into a command of its own. The kit's
// programs are found beside the program that starts them, then on PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// A DOS command tail " a b c" as the arguments a, b, c: runs of blanks separate, none is empty.
std::vector<std::string> TailArguments(std::string_view tail);

// A DOS program name without its ".exe" (in any case): the host's programs have none.
std::string WithoutExe(std::string_view name);

// The directory of the running program (where the kit's other programs are installed beside it);
// empty when the system does not say.
std::string OwnDirectory();

// The host path of a program: a name holding "/" is taken as it stands; any other name is looked for
// in `beside` (when not empty), then in each directory of `pathList` (PATH's form, ":"-separated).
// Only an executable regular file counts. Names match as the platform's file names do, exact case
// first.
std::optional<std::string> FindProgram(std::string_view name, std::string_view beside,
                                       std::string_view pathList);

// The argument vector that edits `files`: `quarnedt` when found, else the words of $VISUAL, of
// $EDITOR, or vi. Environment values come in as parameters so that tests can choose them.
std::vector<std::string> EditorCommand(const std::vector<std::string>& files, std::string_view beside,
                                       std::string_view pathList, std::string_view visual,
                                       std::string_view editor);

// Whether a child ran; when it could not be started, why (the system's reason).
struct ChildRun {
  bool started = false;
  std::string reason;
};

// Runs argv[0] (a host path, or a name looked up on PATH) with `argv` and waits for it. Meanwhile
// Ctrl-C and Ctrl-\ belong to the child alone, so that stopping the child never ends the program
// that started it. A full-screen program gives its terminal back before and takes it again after.
// The child's exit status is not looked at.
ChildRun RunChild(const std::vector<std::string>& argv);

// Waits for one key on the terminal behind standard input while it is in its ordinary mode (a
// child's turn): the key is neither echoed nor left waiting. Without a terminal it returns at once.
void WaitForTerminalKey();

}  // namespace quarn
