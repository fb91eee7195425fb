// Build-time tool: the board monitor's object file, as the kit's assembler wrote it, becomes the
// memory image "kordinwb.dat" that the debugger loads at board word 0xF90. The words are found by
// the same scan as the image after every Compile, so the monitor is built exactly as a user's
// program would be; that scan is kept here until the workbench's own is shared with this tool.
//
//   monitor_image MONITOR.MPO KORDINWB.DAT
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace {

constexpr std::size_t kObjectBufferSize = 10001;
constexpr std::size_t kMonitorWords = 0x1000 - 0xF90;  // from its entry to the end of board memory

// Blanks, NULs and 0xFF bytes dropped, up to and including the end-of-module tag.
std::string SignificantObjectBytes(std::string_view fileBytes) {
  std::string significant;
  for (unsigned char byte : fileBytes) {
    if (byte == ' ' || byte == 0x00 || byte == 0xFF) continue;
    if (significant.size() == kObjectBufferSize) break;
    significant += static_cast<char>(byte);
    if (byte == ':') break;
  }
  return significant;
}

bool IsDataTag(char c) { return c == 'B' || c == 'C' || c == '#' || c == '%'; }

// The data words: after the first "T", every four characters after a data tag, a character that is
// not an upper-case hex digit repeating the digit before it.
std::vector<std::uint16_t> ScanDataWords(std::string_view n) {
  enum class State { kSeekT, kSeekTag, kField };
  std::vector<std::uint16_t> words;
  const std::size_t c = n.size();
  std::size_t p = 0;
  int digit = 0;
  State state = State::kSeekT;
  while (p < c) {
    if (state == State::kSeekT) {
      state = n[p++] == 'T' ? State::kSeekTag : State::kSeekT;
    } else if (state == State::kSeekTag) {
      if (IsDataTag(n[p])) state = State::kField;
      else if (n[p] == ':') break;
      else ++p;
    } else {
      std::uint16_t word = 0;
      for (int k = 0; k < 4; ++k) {
        const char ch = ++p < c ? n[p] : '\0';
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        word = static_cast<std::uint16_t>(word * 16 + digit);
      }
      words.push_back(word);
      ++p;
      if (p < c && n[p] == '7') state = State::kSeekT;
      else if (!(p < c && IsDataTag(n[p]))) state = State::kSeekTag;
    }
  }
  return words;
}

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
  const std::string significant = SignificantObjectBytes(object);
  if (significant.empty() || significant.back() != ':') return Fail(std::string(argv[1]) + ": no end of module");
  const std::vector<std::uint16_t> words = ScanDataWords(significant);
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
