// Text samples, one per line, to a memory image of fixed-point words.
#include <cstdint>
#include <cstdio>
#include <string>

#include "converters/convert.h"
#include "converters/dialogue.h"
#include "converters/fixedpoint.h"
#include "platform/files.h"
#include "platform/textfile.h"

namespace quarn {
namespace {

constexpr std::size_t kLineLength = 255;  // the rest of a longer line is skipped

void PutWord(OutputFile& output, std::uint16_t word) {
  std::putc(word & 0xFF, output.stream);
  std::putc(word >> 8, output.stream);
}

// Reads every line as a sample. An empty file still gives one sample, 0, as an empty line would.
bool ConvertSamples(const ConverterNames& names, IoError& error) {
  TextReader reader;
  if (!OpenText(reader, names.input, error)) return false;
  OutputFile output;
  if (!CreateOutput(output, names.output, error)) {
    CloseText(reader);
    return false;
  }
  std::string_view line;
  std::size_t count = 0;
  while (NextLine(reader, line)) {
    PutWord(output, SampleToWord(ParseSample(line.substr(0, kLineLength))));
    ++count;
  }
  bool read = !reader.failed;
  if (!read) error = reader.error;
  CloseText(reader);
  if (read && count == 0) PutWord(output, 0);
  return FinishOutput(output, read, error);
}

}  // namespace

int RunTextToFixed(Console& console, const std::vector<std::string>& arguments) {
  return RunConverter(console, "txt2fix", arguments, ConvertSamples);
}

}  // namespace quarn
