// quarndis's run: the command line, the file read, every module's listing on standard output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quarn {

// Exit status: 0 listed, 1 the file could not be read or is neither a load file nor an object
// module, 2 the command line could not be used. Messages go to `errors`.
// With "--debug-info PROG.QDB" (before or after the file) the program's labels name the words and
// each source line is shown, as a comment line, above the words it made.
int RunDisassembler(std::vector<std::string> arguments, std::FILE* out, std::FILE* errors);

}  // namespace quarn
