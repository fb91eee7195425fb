// Any bytes as a load file: the reader loads what it can and must never fail otherwise.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "simulator/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto emu = std::make_unique<quarn::Emulator>();
  quarn::PowerUp(emu->machine);
  emu->console.out = std::fopen("/dev/null", "w");
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quarn::LoadText(*emu, text);
  quarn::LoadText(*emu, text);  // a second load starts from the address the first left
  std::fclose(emu->console.out);
  return 0;
}
