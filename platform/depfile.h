// Dependency files for make and ninja: a rule that makes a program's outputs depend on every file
// it read, and an empty rule for each of those files, so that a file deleted since the last run
// only makes the outputs out of date instead of stopping make.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace quarn {

// What --depfile asked for: nothing, a rule file beside the first output, or a named one.
struct DepfileRequest {
  bool wanted = false;
  std::string name;  // empty: the default name
};

// A leading "--depfile" or "--depfile=FILE" among the options before the command tail: taken off
// the arguments. False with `problem` set when the option names no file ("--depfile=").
bool TakeDepfileOption(int& argc, char**& argv, DepfileRequest& request, std::string& problem);

// A name as make reads it in a rule: blanks and "#" escaped with a backslash, "$" doubled.
std::string MakeEscaped(std::string_view path);

// The rule text. Names are host paths; repeated dependencies are listed once.
std::string DepfileText(const std::vector<std::string>& targets, const std::vector<std::string>& dependencies);

// How the default rule file is named after the output it stands beside: the assembler's NAME.d
// beside NAME.MPO, the linker's PROG.LOD.d, so that a program named like its source (PROG.ASM,
// PROG.CTL) keeps both rules.
enum class DepfileDefault { ExtensionReplaced, ExtensionKept };

// The default rule file's name for the output `name`.
std::string DefaultDepfileName(std::string_view name, DepfileDefault form = DepfileDefault::ExtensionReplaced);

// Writes the rule whole or not at all, when one was asked for: `outputs` are the run's outputs as
// the user named them, the main one first (the default name stands beside the first that is not
// the null device); `dependencies` are host paths. Nothing is written when every output is the
// null device.
bool WriteDepfile(const DepfileRequest& request, const std::vector<std::string>& outputs,
                  const std::vector<std::string>& dependencies, IoError& error,
                  DepfileDefault form = DepfileDefault::ExtensionReplaced);

}  // namespace quarn
