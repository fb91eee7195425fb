// Any bytes as an object file, read three ways: included, as a sequential library, and inline in
// the control file; a module that links goes on through pass 2, placed at absolute origins and not,
// in the text and the compressed form. Damaged records must end in the linker's messages, never in
// a crash.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "linker/link.h"

namespace {

// An inline module that refers to the names the corpus's libraries define.
constexpr const char* kInlineHeader =
    "K0001REFS    40000ALPHA 40000BETA  40000GAMMA A0000E000000007F306F      REFS   1\n"
    ":      REFS                                                             REFS   2\n";

void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  char pattern[] = "/tmp/quarnbnd-fuzz-XXXXXX";
  if (mkdtemp(pattern) != nullptr && chdir(pattern) == 0) entered = true;
}

void LinkOnce(const std::string& control) {
  std::FILE* map = std::fopen("/dev/null", "w");
  std::FILE* load = std::fopen("/dev/null", "w");
  quarn::Linker ln;
  quarn::LinkControlText(ln, control, map, load);
  std::fclose(load);
  std::fclose(map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchFolder();
  std::string records(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out("in.mpo", std::ios::binary | std::ios::trunc);
    out << records;
  }
  LinkOnce("LIBRARY lib_\nTASK T\nINCLUDE in.mpo\nEND\n");
  LinkOnce("FORMAT COMPRESSED\nTASK T\nPROGRAM >100\nDATA >400\nCOMMON >20\nINCLUDE in.mpo\nEND\n");
  LinkOnce("TASK T\nINCLUDE\n" + std::string(kInlineHeader) + "/*\nFIND in.mpo\nEND\n");
  // Inline records end at a line starting "/*"; the rest of the input then reads as commands,
  // so paths are kept out of it.
  for (char& c : records)
    if (c == '/') c = '_';
  LinkOnce("TASK T\nINCLUDE\n" + records + "\n/*\nEND\n");
  return 0;
}
