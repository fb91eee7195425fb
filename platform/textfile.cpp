#include "platform/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quarn {
namespace {

constexpr char kEndOfFile = 0x1A;
// No program of the kit reads lines this long; the cap keeps a file without line ends (or a
// device that never ends) from taking memory without bound.
constexpr std::size_t kLongestLine = 1 << 16;

void AppendCapped(std::string& joined, const char* text, std::size_t length) {
  if (joined.size() < kLongestLine) joined.append(text, std::min(length, kLongestLine - joined.size()));
}

std::string_view DropCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Refills the buffer; a Ctrl-Z in the new block cuts the file there.
bool ReadBlock(TextReader& reader) {
  if (reader.atEnd) return false;
  // Left uninitialised: the many short files a link opens should not each pay for clearing a block.
  bool first = !reader.buffer;
  if (first) reader.buffer = std::make_unique_for_overwrite<char[]>(reader.blockSize);
  reader.filled = std::fread(reader.buffer.get(), 1, reader.blockSize, reader.stream);
  reader.position = 0;
  if (reader.filled < reader.blockSize) {
    if (std::ferror(reader.stream)) {
      reader.failed = true;
      reader.error = SystemError(reader.name);
    }
    reader.atEnd = true;
  }
  if (const void* stop = std::memchr(reader.buffer.get(), kEndOfFile, reader.filled)) {
    reader.filled = static_cast<std::size_t>(static_cast<const char*>(stop) - reader.buffer.get());
    reader.atEnd = true;
  }
  reader.wholeInBuffer = first && reader.atEnd && !reader.failed;
  return reader.filled > 0;
}

}  // namespace

bool OpenText(TextReader& reader, std::string_view dosName, IoError& error) {
  reader = TextReader{};
  reader.name = std::string(dosName);
  int fd;
  if (!OpenInput(dosName, fd, error)) return false;
  // A short file gets a block of its own size and one byte more, so that the first read finds
  // its end: most files the kit reads are a few hundred bytes, and a full block for each was
  // most of what opening one cost in the checked builds. A file that grows meanwhile is read in
  // more blocks, as a long one is.
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
      static_cast<std::uint64_t>(status.st_size) < kTextBlockSize)
    reader.blockSize = static_cast<std::size_t>(status.st_size) + 1;
  reader.stream = fdopen(fd, "rb");
  if (reader.stream == nullptr) {
    error = SystemError(dosName);
    close(fd);
    return false;
  }
  return true;
}

void OpenTextInMemory(TextReader& reader, std::string_view name, std::string_view text) {
  reader = TextReader{};
  reader.name = std::string(name);
  std::size_t end = text.find(kEndOfFile);
  if (end != std::string_view::npos) text = text.substr(0, end);
  reader.blockSize = text.size();
  reader.buffer = std::make_unique_for_overwrite<char[]>(text.size());
  std::memcpy(reader.buffer.get(), text.data(), text.size());
  reader.filled = text.size();
  reader.atEnd = true;
  reader.wholeInBuffer = true;
}

void CloseText(TextReader& reader) {
  if (reader.stream != nullptr) std::fclose(reader.stream);
  reader.stream = nullptr;
}

bool NextLine(TextReader& reader, std::string_view& line) {
  reader.joined.clear();
  bool straddles = false;
  for (;;) {
    if (reader.position >= reader.filled && !ReadBlock(reader)) {
      if (!straddles) return false;
      line = DropCarriageReturn(reader.joined);  // a last line without a line end
      return true;
    }
    const char* start = reader.buffer.get() + reader.position;
    std::size_t available = reader.filled - reader.position;
    const void* newline = std::memchr(start, '\n', available);
    if (newline != nullptr) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      reader.position += length + 1;
      if (!straddles) {
        line = DropCarriageReturn(std::string_view(start, length));
      } else {
        AppendCapped(reader.joined, start, length);
        line = DropCarriageReturn(reader.joined);
      }
      return true;
    }
    AppendCapped(reader.joined, start, available);
    reader.position = reader.filled;
    straddles = true;
  }
}

bool RewindText(TextReader& reader) {
  reader.joined.clear();
  reader.position = 0;
  if (reader.wholeInBuffer) return true;
  if (reader.stream == nullptr || std::fseek(reader.stream, 0, SEEK_SET) != 0) {
    reader.failed = true;
    reader.error = SystemError(reader.name);
    return false;
  }
  std::clearerr(reader.stream);
  reader.filled = 0;
  reader.atEnd = false;
  reader.failed = false;
  return true;
}

bool NextLineOf(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  std::size_t newline = text.find('\n');
  std::string_view candidate = text.substr(0, newline);
  text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
  std::size_t stop = candidate.find(kEndOfFile);
  if (stop != std::string_view::npos) {
    candidate = candidate.substr(0, stop);
    text = {};
    if (candidate.empty()) return false;
  }
  line = DropCarriageReturn(candidate);
  return true;
}

}  // namespace quarn
