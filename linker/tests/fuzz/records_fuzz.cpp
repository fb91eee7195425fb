// Any bytes as an object file, read three ways: included, as a sequential library, and inline in
// the control file; a module that links goes on through pass 2, placed at absolute origins and not,
// in the text and the compressed form. Damaged records must end in the linker's messages, never in
// a crash. The input may carry further files ("@@ NAME" lines): members of the directory library
// "lib/" that its references call in. Every input starts in an empty folder.
#include <cstdint>
#include <cstdio>
#include <string>

#include "linker/link.h"
#include "testing/fuzz_files.h"

namespace {

// An inline module that refers to the names the corpus's libraries define.
constexpr const char* kInlineHeader =
    "K0001REFS    40000ALPHA 40000BETA  40000GAMMA A0000E000000007F306F      REFS   1\n"
    ":      REFS                                                             REFS   2\n";

// With `debugInfo`, the modules' debug information (an "@@ in.qdb" file, and "lib/NAME.qdb") is
// read and placed as --debug-info does it; the program's goes to the null device.
void LinkOnce(const std::string& control, bool debugInfo = false) {
  std::FILE* map = std::fopen("/dev/null", "w");
  std::FILE* load = std::fopen("/dev/null", "w");
  quarn::Linker ln;
  ln.debug.on = debugInfo;
  quarn::LinkControlText(ln, control, map, load);
  if (debugInfo && !ln.aborted && !ln.fatal) quarn::WriteDebugOutputs(ln);
  std::fclose(load);
  std::fclose(map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("quarnbnd-records-fuzz");
  std::string records = quarn::fuzzing::LayOutFiles(data, size);
  quarn::fuzzing::WriteFile("in.mpo", records);
  // Only an input that carries debug information pays for reading it.
  LinkOnce("LIBRARY lib/\nTASK T\nINCLUDE in.mpo\nEND\n", quarn::FileExists("in.qdb"));
  LinkOnce("FORMAT COMPRESSED\nTASK T\nPROGRAM >100\nDATA >400\nCOMMON >20\nINCLUDE in.mpo\nEND\n");
  LinkOnce("TASK T\nINCLUDE\n" + std::string(kInlineHeader) + "/*\nFIND in.mpo\nEND\n");
  // Inline records end at a line starting "/*"; the rest of the input then reads as commands,
  // so paths are kept out of it.
  for (char& c : records)
    if (c == '/') c = '_';
  LinkOnce("TASK T\nINCLUDE\n" + records + "\n/*\nEND\n");
  return 0;
}
