// A memory image of fixed-point words to text samples, one per line.
#include <cstdint>
#include <string>

#include "converters/convert.h"
#include "converters/dialogue.h"
#include "converters/fixedpoint.h"
#include "platform/files.h"

namespace quarn {
namespace {

// The words of an image as text lines. A file that is empty or of odd length ends in a read past
// its end, so it is refused whole before anything is written.
bool FormatImage(const std::string& name, std::string& text, IoError& error) {
  std::string image;
  if (!ReadWholeFile(name, image, error)) return false;
  if (image.empty()) {
    error = {name, "file is empty: no word to convert"};
    return false;
  }
  if (image.size() % 2 != 0) {
    error = {name, "odd number of bytes: the last word is incomplete"};
    return false;
  }
  text.reserve(image.size() / 2 * 25);
  for (std::size_t at = 0; at < image.size(); at += 2) {
    std::uint16_t word = static_cast<std::uint16_t>(static_cast<unsigned char>(image[at]) |
                                                    static_cast<unsigned char>(image[at + 1]) << 8);
    text += FormatSample(WordToSample(word));
    text += "\r\n";
  }
  return true;
}

}  // namespace

int RunFixedToText(Console& console, const std::vector<std::string>& arguments) {
  return RunConverter(console, "fix2txt", arguments, FormatImage);
}

}  // namespace quarn
