// Any bytes as a control file: the command reader, inline modules and the end of pass 1 must
// answer with messages, never with a crash or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linker/link.h"
#include "testing/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Paths in the input stay inside a folder of our own, emptied for every input.
  quarn::fuzzing::EnterEmptyFolder("quarnbnd-control-fuzz");
  std::string control(reinterpret_cast<const char*>(data), size);
  for (char& c : control)
    if (c == '/') c = '_';
  std::FILE* map = std::fopen("/dev/null", "w");
  quarn::Linker ln;
  quarn::LinkControlText(ln, control, map);
  std::fclose(map);
  return 0;
}
