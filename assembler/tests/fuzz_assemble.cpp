// Fuzz target: any bytes as the source of a whole assembly, with a listing and an object file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "assembler/assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string folder = [] {
    char name[] = "/tmp/quarnmac-fuzz-XXXXXX";
    return std::string(mkdtemp(name) ? name : "/tmp");
  }();
  if (chdir(folder.c_str()) != 0) return 0;
  if (std::FILE* source = std::fopen("fuzz.asm", "wb")) {
    std::fwrite(data, 1, size, source);
    std::fclose(source);
  }
  quarn::Assembler as;
  as.console.in = std::fopen("/dev/null", "r");
  as.console.out = std::fopen("/dev/null", "w");
  quarn::RunAssembler(as, "FUZZ,FUZZ,FUZZ");
  std::fclose(as.console.in);
  std::fclose(as.console.out);
  return 0;
}
