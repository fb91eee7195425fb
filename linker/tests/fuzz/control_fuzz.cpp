// Any bytes as a control file: the command reader, inline modules and the end of pass 1 must
// answer with messages, never with a crash or a hang. Lines "@@ NAME" add files beside it, so that
// INCLUDE, FIND and the libraries find real modules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linker/link.h"
#include "testing/fuzz_files.h"

namespace {

bool StartsAName(char before) {
  return before == ' ' || before == '\t' || before == ',' || before == '\n' || before == '\r' ||
         before == '(' || before == '=' || before == '\'' || before == '"';
}

// Names in the input stay inside the target's folder: a "/" that would start an absolute name
// becomes "_" (the inline module's end "/*" names nothing that exists and stays), and ".." no
// longer climbs. Every other "/" separates folders, as users write them.
void KeepNamesInside(std::string& control) {
  for (std::size_t i = 0; i < control.size(); ++i) {
    bool starts = i == 0 || StartsAName(control[i - 1]);
    if (control[i] == '/' && starts && (i + 1 == control.size() || control[i + 1] != '*')) control[i] = '_';
    if (control[i] == '.' && i + 1 < control.size() && control[i + 1] == '.') control[i + 1] = '_';
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("quarnbnd-control-fuzz");
  std::string control = quarn::fuzzing::LayOutFiles(data, size);
  KeepNamesInside(control);
  std::FILE* map = std::fopen("/dev/null", "w");
  quarn::Linker ln;
  quarn::LinkControlText(ln, control, map);
  std::fclose(map);
  return 0;
}
