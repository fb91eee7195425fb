// Fuzz target: any bytes as the text samples of txt2fix and as the image of fix2txt, and as what
// the console gives at the converters' name prompts. Each input starts in an empty folder.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "converters/convert.h"
#include "converters/dialogue.h"
#include "testing/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("converters-fuzz");
  if (std::FILE* file = std::fopen("in", "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  quarn::Console console;
  console.in = std::fopen("/dev/null", "r");
  console.out = std::fopen("/dev/null", "w");
  quarn::RunTextToFixed(console, {"in", "out.fix"});
  quarn::RunFixedToText(console, {"in", "out.txt"});
  std::fclose(console.in);
  std::string typed(reinterpret_cast<const char*>(data), size);
  console.in = typed.empty() ? std::fopen("/dev/null", "r") : fmemopen(typed.data(), typed.size(), "r");
  quarn::ConverterNames names;
  quarn::GetConverterNames(console, "txt2fix", {}, names);
  std::fclose(console.in);
  std::fclose(console.out);
  return 0;
}
