// Build-time tool: the board monitor's object file, as the kit's assembler wrote it, becomes the
// memory image "kordinwb.dat" that the debugger loads at board word 0xF90. The words are found by
// the workbench's own reader of object records, the one after every Compile, so the monitor is
// built exactly as a user's program would be.
//
//   monitor_image MONITOR.MPO KORDINWB.DAT
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "workbench/object_image.h"

namespace {

constexpr std::size_t kMonitorWords = 0x1000 - 0xF90;  // from its entry to the end of board memory

int Fail(const std::string& text) {
  std::fprintf(stderr, "monitor_image: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: monitor_image MONITOR.MPO KORDINWB.DAT");
  std::string object;
  quarn::IoError error;
  if (!quarn::ReadWholeFile(argv[1], object, error)) return Fail(quarn::IoErrorText(error));
  const quarn::ObjectDataWords found = quarn::ReadObjectDataWords(object);
  if (found.damagedRecord != 0)
    return Fail(std::string(argv[1]) + ": record " + std::to_string(found.damagedRecord) + " is damaged");
  const std::vector<std::uint16_t>& words = found.words;
  if (words.empty()) return Fail(std::string(argv[1]) + ": no data words");
  if (words.size() > kMonitorWords)
    return Fail(std::string(argv[1]) + ": " + std::to_string(words.size()) + " words do not fit below 0x1000");
  std::string image;
  for (std::uint16_t word : words) {
    image += static_cast<char>(word & 0xFF);
    image += static_cast<char>(word >> 8);
  }
  if (!quarn::WriteWholeFile(argv[2], image, error)) return Fail(quarn::IoErrorText(error));
  return 0;
}
