// Fuzz target: any bytes as the source of a whole assembly, with a listing and an object file. The
// input may carry further files ("@@ NAME" lines) that its COPY and MLIB lines reach; every input
// starts in an empty folder, so none sees what an earlier one left. Debug information is gathered
// too (the hooks only add to a run), and whatever the assembler wrote of it must read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assembler/assembler.h"
#include "debug_info/debug_info.h"
#include "testing/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("quarnmac-fuzz");
  std::string source = quarn::fuzzing::LayOutFiles(data, size);
  quarn::fuzzing::WriteFile("fuzz.asm", source);
  quarn::Assembler as;
  // Every expansion line a source reads is one more pass through the scanner and the encoder, and a
  // macro that doubles itself reaches the program's bound only after seconds here; a tenth of a
  // percent of it still leaves room for any expansion a reasonable source makes.
  as.macros.mostLinesRead = 2000;
  // A macro that calls itself once per line reaches the depth bound instead, with a work area of
  // 128 variables for every level; a tenth of the depth keeps the halt and costs a tenth.
  as.macros.deepestExpansion = 100;
  as.console.in = std::fopen("/dev/null", "r");
  as.console.out = std::fopen("/dev/null", "w");
  as.debug.on = true;
  int status = quarn::RunAssembler(as, "FUZZ,FUZZ,FUZZ");
  quarn::debug_info::DebugInfo info;
  std::string problem;
  if (status != 2 && !quarn::debug_info::ReadDebugInfoFile("FUZZ.QDB", info, problem)) std::abort();
  std::fclose(as.console.in);
  std::fclose(as.console.out);
  return 0;
}
