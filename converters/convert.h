// The two converter programs as functions over a console and their arguments, so that tests run
// them in-process. Each returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/program.h"

namespace quarn {

int RunTextToFixed(Console& console, const std::vector<std::string>& arguments);
int RunFixedToText(Console& console, const std::vector<std::string>& arguments);

// The whole of a converter's main: the standard options, the console, the run and its end.
int ConverterMain(const ProgramInfo& program, int argc, char** argv,
                  int (*run)(Console&, const std::vector<std::string>&));

}  // namespace quarn
