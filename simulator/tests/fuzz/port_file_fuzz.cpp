// Any bytes as a file that a session reads: first as the file of an input port that an IN loop
// reads round and round (with an RSI between runs), then, its first kilobyte, as a command
// file run by EX. Names in it stay inside a scratch folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "testing/fuzz_files.h"
#include "simulator/commands.h"

namespace {

bool PressedAfterAFewPolls(void* context) {
  int& polls = *static_cast<int*>(context);
  return ++polls > 32;
}

// At 0: IN >10,PA0 and OUT >10,PA1 in a loop (B 0), put in place with ROM; then two runs of 300
// instructions with an RSI between, and the file run as commands.
constexpr const char* kScript =
    "0\nROM\n0\n4010\n\n4910\n\nF900\n\n0\n\nQ\nSI\n0\nport.txt\nSO\n1\nout.txt\n"
    "NB\n12C\nR\n-\nRSI\n0\nNB\n12C\nR\n-\nEX\ncommands.txt\nQ\n";

// The two runs read a few hundred lines of the port file, however long it is, but a command file
// is read to its end, and a long input of short lines made every run take milliseconds. The
// session target tries command sequences at length.
constexpr std::size_t kCommandBytes = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("quarnemu-port-file-fuzz");
  // As commands the file may name files to write; none of them can leave the folder.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (char& c : bytes)
    if (c == '/') c = '_';
  quarn::fuzzing::WriteFile("port.txt", bytes);
  quarn::fuzzing::WriteFile("commands.txt", std::string_view(bytes).substr(0, kCommandBytes));
  std::string script = kScript;
  auto emu = std::make_unique<quarn::Emulator>();
  int polls = 0;
  emu->keyTest = {PressedAfterAFewPolls, &polls};
  emu->console.in = fmemopen(script.data(), script.size(), "r");
  emu->console.out = std::fopen("/dev/null", "w");
  quarn::RunSession(*emu);
  std::fclose(emu->console.in);
  std::fclose(emu->console.out);
  return 0;
}
