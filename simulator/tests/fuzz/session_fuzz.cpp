// Any bytes as the typed input of a whole session. Runs are cut short by a key press after a few
// polls, since a script can make the processor loop for ever. The session may write journals,
// trace and port files, so it runs in a scratch folder and no name typed can leave it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "simulator/commands.h"

namespace {

bool PressedAfterAFewPolls(void* context) {
  int& polls = *static_cast<int*>(context);
  return ++polls > 32;
}

void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  char pattern[] = "/tmp/quarnemu-fuzz-XXXXXX";
  if (mkdtemp(pattern) != nullptr && chdir(pattern) == 0) entered = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchFolder();
  std::string script(reinterpret_cast<const char*>(data), size);
  for (char& c : script)
    if (c == '/') c = '_';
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
