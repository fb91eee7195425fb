// The memory image that follows every assembly: the data words of the assembler's object file, in
// file order and without their load addresses, written as base + ".dat" for the memory loader.
// The scan is deliberately simple-minded about the records (it looks only at tags and digits), so
// that what it finds can be worked out by hand from the object text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace quarn {

// The scan looks at no more than this many significant bytes of an object file.
inline constexpr std::size_t kObjectBufferSize = 10001;

// The significant bytes of an object file: blanks, NULs and 0xFF bytes dropped, up to and including
// the first ":" (the end-of-module tag), at most kObjectBufferSize of them.
std::string SignificantObjectBytes(std::string_view fileBytes);

// The data words the scan finds in the significant bytes.
std::vector<std::uint16_t> ScanDataWords(std::string_view significant);

enum class ImageOutcome {
  kWritten,    // base + ".dat" holds the words (none when the object had none)
  kNoObject,   // base + ".mpo" could not be opened: no image is written
  kNotWritten  // the image could not be written; `error` says why, and no old image was harmed
};

ImageOutcome WriteObjectImage(std::string_view base, IoError& error);

}  // namespace quarn
