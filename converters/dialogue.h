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

// Opens the input, then creates the output and writes the conversion into it as it reads, so that an
// input of any length costs one buffer; the output is committed only when the whole input converted.
using Conversion = bool (*)(const ConverterNames& names, IoError& error);

// Commits the output after a conversion that went through; abandons it otherwise.
bool FinishOutput(OutputFile& output, bool converted, IoError& error);

// A converter's run: the names, then the conversion. Nothing is written when the input fails; every
// failure is one line on standard error and exit status 1.
int RunConverter(Console& console, std::string_view program, const std::vector<std::string>& arguments,
                 Conversion convert);

}  // namespace quarn
