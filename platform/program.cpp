#include "platform/program.h"

#include <cstdio>

namespace quarn {

std::optional<int> AnswerStandardOption(const ProgramInfo& program, int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  std::string_view argument = argv[1];
  if (argument == "--help") {
    std::printf("usage: %.*s", static_cast<int>(program.usage.size()), program.usage.data());
    return 0;
  }
  if (argument == "--version") {
    std::printf("%.*s %.*s\n", static_cast<int>(program.name.size()), program.name.data(),
                static_cast<int>(kKitVersion.size()), kKitVersion.data());
    return 0;
  }
  return std::nullopt;
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace quarn
