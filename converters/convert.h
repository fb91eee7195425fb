// The two converter programs as functions over a console and their arguments, so that tests run
// them in-process. Each returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace quarn {

int RunTextToFixed(Console& console, const std::vector<std::string>& arguments);
int RunFixedToText(Console& console, const std::vector<std::string>& arguments);

}  // namespace quarn
