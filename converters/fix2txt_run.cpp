// A memory image of fixed-point words to text samples, one per line.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "converters/convert.h"
#include "converters/dialogue.h"
#include "converters/fixedpoint.h"
#include "platform/files.h"

namespace quarn {
namespace {

// The words of an image as text lines, read a block at a time. A file that is empty or of odd length
// ends in a read past its end, so its output is abandoned whole.
bool ConvertImage(const ConverterNames& names, IoError& error) {
  int fd;
  if (!OpenInput(names.input, fd, error)) return false;
  OutputFile output;
  if (!CreateOutput(output, names.output, error)) {
    close(fd);
    return false;
  }
  unsigned char block[1 << 16];
  std::size_t held = 0;  // bytes of `block` not yet converted: 0, or 1 between two reads
  std::uint64_t total = 0;
  bool read = true;
  for (;;) {
    ssize_t count = ::read(fd, block + held, sizeof block - held);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = SystemError(names.input);
      read = false;
      break;
    }
    if (count == 0) break;
    total += static_cast<std::uint64_t>(count);
    std::size_t filled = held + static_cast<std::size_t>(count);
    std::size_t at = 0;
    for (; at + 1 < filled; at += 2) {
      std::fputs(FormatSample(WordToSample(static_cast<std::uint16_t>(block[at] | block[at + 1] << 8))).c_str(),
                 output.stream);
      std::fputs("\r\n", output.stream);
    }
    held = filled - at;
    if (held == 1) block[0] = block[at];
  }
  close(fd);
  if (read && total == 0) {
    error = {names.input, "file is empty: no word to convert"};
    read = false;
  } else if (read && held != 0) {
    error = {names.input, "odd number of bytes: the last word is incomplete"};
    read = false;
  }
  return FinishOutput(output, read, error);
}

}  // namespace

int RunFixedToText(Console& console, const std::vector<std::string>& arguments) {
  return RunConverter(console, "fix2txt", arguments, ConvertImage);
}

}  // namespace quarn
