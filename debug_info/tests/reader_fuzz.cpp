// Any bytes as debug information: the reader answers with a parsed program or a problem, never a
// crash or a hang, and what it parsed writes back to text that reads as the same program.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "debug_info/debug_info.h"
#include "debug_info/lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn::debug_info;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  DebugInfo info;
  std::string problem;
  if (!ParseDebugInfo(text, info, problem)) {
    if (problem.empty()) std::abort();
    return 0;
  }
  DebugInfo again;
  if (!ParseDebugInfo(DebugInfoText(info), again, problem) || !(again == info)) std::abort();
  Lookup lookup = BuildLookup(info);
  for (const LabelPlace& label : lookup.labels) LabelAndOffset(label, label.address + 1);
  for (const WordPlace& word : lookup.words) SourceText(*word.module, word.word->file, word.word->line);
  return 0;
}
