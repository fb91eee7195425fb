// Reading text files line by line: LF or CR LF line ends, a last line without a line end, and a
// Ctrl-Z that ends the file. Reads in large blocks, so that a file of any size costs one buffer.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace quarn {

inline constexpr std::size_t kTextBlockSize = 1 << 16;

struct TextReader {
  std::FILE* stream = nullptr;
  std::string name;
  std::unique_ptr<char[]> buffer;  // a block of the file; lines are views into it
  std::size_t blockSize = kTextBlockSize;  // smaller for a short file
  std::size_t position = 0;
  std::size_t filled = 0;
  std::string joined;      // a line that straddles two blocks
  bool atEnd = false;      // the file, or a Ctrl-Z, has ended
  bool wholeInBuffer = false;  // the first block held the whole file: a rewind needs no reading
  bool failed = false;     // a read error; `error` says which
  IoError error;
};

bool OpenText(TextReader& reader, std::string_view dosName, IoError& error);
// A reader of text held in memory (an editor's unsaved buffer), read as a file of that content
// would be: the same line ends and Ctrl-Z, and a rewind that costs nothing; its lines are not cut.
void OpenTextInMemory(TextReader& reader, std::string_view name, std::string_view text);
void CloseText(TextReader& reader);

// The next line, without its line end; valid until the next call. A line is cut at 64 KiB and the
// rest of it skipped. False at the end of the file,
// and after a read error (then reader.failed is set).
bool NextLine(TextReader& reader, std::string_view& line);

// Starts the file again from its first line. A file that fitted in one block is read again from
// memory, so a short file read round and round costs no system call per pass. False, with
// reader.failed set, when the file cannot be read again.
bool RewindText(TextReader& reader);

// Splits text held in memory the same way: for inline data and for tests.
bool NextLineOf(std::string_view& text, std::string_view& line);

}  // namespace quarn
