// Any bytes as the typed input of a whole session. Runs are cut short by a key press after a few
// polls, since a script can make the processor loop for ever.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "simulator/commands.h"

namespace {

bool PressedAfterAFewPolls(void* context) {
  int& polls = *static_cast<int*>(context);
  return ++polls > 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  auto emu = std::make_unique<quarn::Emulator>();
  int polls = 0;
  emu->keyTest = {PressedAfterAFewPolls, &polls};
  emu->console.in = script.empty() ? std::fopen("/dev/null", "r") : fmemopen(script.data(), script.size(), "r");
  emu->console.out = std::fopen("/dev/null", "w");
  quarn::RunSession(*emu);
  std::fclose(emu->console.in);
  std::fclose(emu->console.out);
  return 0;
}
