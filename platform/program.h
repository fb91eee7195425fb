// What every program of the kit does with its arguments before its own dialogue: a sole --help or
// --version is answered here; anything else becomes the DOS command tail.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr std::string_view kKitVersion = "1.0.0";

struct ProgramInfo {
  std::string_view name;   // "txt2fix"
  std::string_view usage;  // the lines after "usage: ", ending in a line end
};

// Every program calls this first. The exit status when the arguments were a sole --help or
// --version (the answer is printed), or nullopt when the program should go on. From here on a
// write past the file-size limit is a write error, not the end of the process, and descriptors 0,
// 1 and 2 are open (a closed one on the null device, so that writing it fails).
std::optional<int> AnswerStandardOption(const ProgramInfo& program, int argc, char** argv);

// For the programs that stamp dates on what they write: exit status 2, with the reason on standard
// error, when SOURCE_DATE_EPOCH is set but cannot give a date, as reproducible-build tools refuse
// it; nullopt when the program should go on.
std::optional<int> RefuseUnusableSourceDate(const ProgramInfo& program);

// The exit status a program ends with: `status`, or 2 when its standard output could not be written
// (a full disk, a file-size limit, a closed device), which is then said on standard error. Files the
// run committed stay.
int FinishProgram(const ProgramInfo& program, int status);

// Runs a program's body. Exhausted memory ends the run here, at the program's top: its hidden
// files and the work files it made are removed as a signal would remove them, "NAME: out of
// memory" goes to standard error in one line, and the status is 2.
int ReportMemoryExhausted(const ProgramInfo& program);
template <typename Body>
int RunWithinMemory(const ProgramInfo& program, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ReportMemoryExhausted(program);
  }
}

// Options stand before the command tail: the leading arguments that begin with "--" (a DOS name
// never does). `option` among them is taken off the arguments, true.
bool TakeLeadingOption(int& argc, char**& argv, std::string_view option);
// An option with a value, "--debug-info PROG.QDB" or "--debug-info=PROG.QDB", taken off with its
// value; nullopt when it is not there, an empty value when nothing follows it.
std::optional<std::string> TakeLeadingOptionValue(int& argc, char**& argv, std::string_view option);
// A leading "--diagnostics=gnu": taken off the arguments, true.
bool TakeEditorDiagnosticsOption(int& argc, char**& argv);

// The arguments joined by single blanks: the command tail the program would have had under DOS.
std::string CommandTail(int argc, char** argv);

}  // namespace quarn
