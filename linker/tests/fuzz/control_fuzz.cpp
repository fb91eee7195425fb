// Any bytes as a control file: the command reader, inline modules and the end of pass 1 must
// answer with messages, never with a crash or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "linker/link.h"

namespace {

// Paths in the input stay inside a scratch folder of our own.
void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  char pattern[] = "/tmp/quarnbnd-fuzz-XXXXXX";
  if (mkdtemp(pattern) != nullptr && chdir(pattern) == 0) entered = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchFolder();
  std::string control(reinterpret_cast<const char*>(data), size);
  for (char& c : control)
    if (c == '/') c = '_';
  std::FILE* map = std::fopen("/dev/null", "w");
  quarn::Linker ln;
  quarn::LinkControlText(ln, control, map);
  std::fclose(map);
  return 0;
}
