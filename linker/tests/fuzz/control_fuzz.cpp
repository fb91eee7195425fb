// Any bytes as a control file: the command reader, inline modules and the end of pass 1 must
// answer with messages, never with a crash or a hang. Lines "@@ NAME" add files beside it, so that
// INCLUDE, FIND and the libraries find real modules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linker/link.h"
#include "testing/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("quarnbnd-control-fuzz");
  std::string control = quarn::fuzzing::LayOutFiles(data, size);
  quarn::fuzzing::KeepNamesInside(control);
  std::FILE* map = std::fopen("/dev/null", "w");
  quarn::Linker ln;
  quarn::LinkControlText(ln, control, map);
  std::fclose(map);
  return 0;
}
