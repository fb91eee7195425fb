// What every program of the kit does with its arguments before its own dialogue: a sole --help or
// --version is answered here; anything else becomes the DOS command tail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr std::string_view kKitVersion = "1.0.0";

struct ProgramInfo {
  std::string_view name;   // "txt2fix"
  std::string_view usage;  // the lines after "usage: ", ending in a line end
};

// The exit status when the arguments were a sole --help or --version (the answer is printed), or
// nullopt when the program should go on.
std::optional<int> AnswerStandardOption(const ProgramInfo& program, int argc, char** argv);

// The exit status a program ends with: `status`, or 2 when its standard output could not be written
// (a full disk, a file-size limit, a closed device), which is then said on standard error. Files the
// run committed stay.
int FinishProgram(const ProgramInfo& program, int status);

// A leading "--diagnostics=gnu" (DOS names never begin with "--"): taken off the arguments, true.
bool TakeEditorDiagnosticsOption(int& argc, char**& argv);

// The arguments joined by single blanks: the command tail the program would have had under DOS.
std::string CommandTail(int argc, char** argv);

}  // namespace quarn
