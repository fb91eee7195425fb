// Fuzz target: the file-name dialogue under the assembler's and the linker's rules. The input's
// first line is the command tail, the rest what the console gives at the prompts.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file_dialogue.h"

namespace {

constexpr quarn::DialogueFile kFiles[3] = {{"First File", "NUL", "AAA"},
                                           {"Second File", "NUL", "BBB"},
                                           {"Third File", "NUL", "CCC"}};
constexpr quarn::DialogueRules kRules[] = {{.tabIsBlank = true, .nameLimit = 255},
                                           {.fullNameLimit = 80}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string tail = input.substr(0, newline);
  std::string replies = newline == std::string::npos ? std::string() : input.substr(newline + 1);
  for (const quarn::DialogueRules& rules : kRules) {
    quarn::Console console;
    console.in = replies.empty() ? std::fopen("/dev/null", "r")
                                 : fmemopen(replies.data(), replies.size(), "r");
    console.out = std::fopen("/dev/null", "w");
    std::vector<std::string> names;
    quarn::FileNameDialogue(console, kFiles, rules, tail, names);
    std::fclose(console.in);
    std::fclose(console.out);
  }
  return 0;
}
