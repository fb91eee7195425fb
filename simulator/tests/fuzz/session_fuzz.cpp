// Any bytes as the typed input of a whole session. Runs are cut short by a key press after a few
// polls, since a script can make the processor loop for ever. The input may carry further files
// ("@@ NAME" lines) for L, EX and SI to read; the session may write journals, trace and port
// files, so it runs in an emptied folder of its own and no name typed can leave it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "testing/fuzz_files.h"
#include "simulator/commands.h"

namespace {

bool PressedAfterAFewPolls(void* context) {
  int& polls = *static_cast<int*>(context);
  return ++polls > 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("quarnemu-session-fuzz");
  // Without a "/" neither the script nor a command file it carries can name a file elsewhere.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (char& c : bytes)
    if (c == '/') c = '_';
  std::string script = quarn::fuzzing::LayOutFiles(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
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
