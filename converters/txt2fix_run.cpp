// Text samples, one per line, to a memory image of fixed-point words.
#include <cstdint>
#include <string>

#include "converters/convert.h"
#include "converters/dialogue.h"
#include "converters/fixedpoint.h"
#include "platform/files.h"
#include "platform/textfile.h"

namespace quarn {
namespace {

constexpr std::size_t kLineLength = 255;  // the rest of a longer line is skipped

// Reads every line as a sample. An empty file still gives one sample, 0, as an empty line would.
bool ReadSamples(const std::string& name, std::string& image, IoError& error) {
  TextReader reader;
  if (!OpenText(reader, name, error)) return false;
  std::string_view line;
  std::size_t count = 0;
  while (NextLine(reader, line)) {
    std::uint16_t word = SampleToWord(ParseSample(line.substr(0, kLineLength)));
    image.push_back(static_cast<char>(word & 0xFF));
    image.push_back(static_cast<char>(word >> 8));
    ++count;
  }
  bool read = !reader.failed;
  if (!read) error = reader.error;
  CloseText(reader);
  if (read && count == 0) image.assign(2, '\0');
  return read;
}

}  // namespace

int RunTextToFixed(Console& console, const std::vector<std::string>& arguments) {
  return RunConverter(console, "txt2fix", arguments, ReadSamples);
}

}  // namespace quarn
