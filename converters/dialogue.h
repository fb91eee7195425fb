// The file-name dialogue both converters share: names from the command line, the rest asked for on
// the cleared console at fixed rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"

namespace quarn {

struct ConverterNames {
  std::string input;
  std::string output;
};

// False when the names could not be had: too many arguments (the usage is printed) or the console
// ended before a name was given (that is said).
bool GetConverterNames(Console& console, std::string_view program,
                       const std::vector<std::string>& arguments, ConverterNames& names);

// The one line that reports a failed file operation, on standard error.
void ReportFileError(std::string_view program, const IoError& error);

}  // namespace quarn
