#include "workbench/object_image.h"

#include <cstdio>

#include "platform/number_text.h"

namespace quarn {
namespace {

bool IsDataTag(char c) { return c == 'B' || c == 'C' || c == '#' || c == '%'; }

// Takes one byte of the object file; false once the collection is complete.
bool CollectObjectByte(std::string& significant, char c) {
  if (c == ' ' || c == '\0' || c == '\xFF') return true;
  significant += c;
  return c != ':' && significant.size() < kObjectBufferSize;
}

}  // namespace

std::string SignificantObjectBytes(std::string_view fileBytes) {
  std::string significant;
  for (char c : fileBytes)
    if (!CollectObjectByte(significant, c)) break;
  return significant;
}

// Three states: looking for the first "T" after which words count, looking for a data tag, and
// taking the four digits of one data item. A digit that is not a hex digit repeats the one before
// it, and before any digit that is 0.
std::vector<std::uint16_t> ScanDataWords(std::string_view significant) {
  enum class State { kSeekT, kSeekTag, kField };
  const std::size_t count = significant.size();
  auto at = [&](std::size_t i) { return i < count ? significant[i] : '\0'; };
  std::vector<std::uint16_t> words;
  State state = State::kSeekT;
  std::size_t p = 0;
  int previousDigit = 0;
  for (;;) {
    switch (state) {
      case State::kSeekT:
        if (at(p++) == 'T')
          state = State::kSeekTag;
        else if (p > count)
          return words;
        break;
      case State::kSeekTag:
        if (p >= count || at(p) == ':') return words;
        if (IsDataTag(at(p)))
          state = State::kField;
        else
          ++p;
        break;
      case State::kField: {
        // A field cut off by the end of the bytes gives no word: its digits are not in the file.
        if (p + 4 >= count) return words;
        unsigned word = 0;
        for (int i = 0; i < 4; ++i) {
          int digit = HexDigitValue(at(++p));  // upper case only, as the assembler writes
          if (digit < 0) digit = previousDigit;
          previousDigit = digit;
          word = word * 16 + static_cast<unsigned>(digit);
        }
        words.push_back(static_cast<std::uint16_t>(word));
        char next = at(++p);
        if (IsDataTag(next)) break;
        if (next == '7')
          state = State::kSeekT;
        else if (p <= count)
          state = State::kSeekTag;
        else
          return words;
        break;
      }
    }
  }
}

ImageOutcome WriteObjectImage(std::string_view base, IoError& error) {
  std::string objectName = std::string(base) + ".mpo";
  std::FILE* object = std::fopen(ExistingPath(objectName).c_str(), "rb");
  if (object == nullptr) return ImageOutcome::kNoObject;
  // Reading stops where the collection does, so a long file is never read to its end.
  std::string significant;
  for (int c; (c = std::getc(object)) != EOF;)
    if (!CollectObjectByte(significant, static_cast<char>(c))) break;
  std::fclose(object);

  std::string image;
  for (std::uint16_t word : ScanDataWords(significant)) {
    image += static_cast<char>(word & 0xFF);
    image += static_cast<char>(word >> 8);
  }
  if (!WriteWholeFile(std::string(base) + ".dat", image, error, ReaderWait::FailAtOnce))
    return ImageOutcome::kNotWritten;
  return ImageOutcome::kWritten;
}

}  // namespace quarn
