// quarndis's run: the command line, the file read, every module's listing on standard output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quarn {

// Exit status: 0 listed, 1 the file could not be read or is neither a load file nor an object
// module, 2 the command line could not be used. Messages go to `errors`.
int RunDisassembler(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* errors);

}  // namespace quarn
