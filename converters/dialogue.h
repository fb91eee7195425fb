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

// Turns the whole contents of an input file into the whole contents of the output.
using Conversion = bool (*)(const std::string& inputName, std::string& output, IoError& error);

// A converter's run: the names, the conversion, then the output written whole. Nothing is written
// when the input fails; every failure is one line on standard error and exit status 1.
int RunConverter(Console& console, std::string_view program, const std::vector<std::string>& arguments,
                 Conversion convert);

}  // namespace quarn
