// The memory image that follows every assembly: the data words of the assembler's object file, in
// file order and without their load addresses, written as base + ".dat" for the memory loader.
// The object is read record by record, every module of the file, so that a word is taken only where
// a data item stands; a file that is not a whole object gives no image at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace quarn {

// The words an object's records put into memory, in file order: a data word ("B", "C", "T", "N")
// as it stands, the word of an instruction item ("%", "#", "&", "!"), and the offset of an external
// data word ("E"). Relocatable words keep their offsets, as if every section and external symbol
// stood at 0. `damagedRecord` is the number (from 1) of the first record that is not well formed
// (unknown tag, bad digits, an item past column 72, a wrong checksum), or of the last record when
// the file ends inside a module; 0 when the file is a whole object.
struct ObjectDataWords {
  std::vector<std::uint16_t> words;
  int damagedRecord = 0;
};

ObjectDataWords ReadObjectDataWords(std::string_view objectText);

enum class ImageOutcome {
  kWritten,      // base + ".dat" holds the words
  kNoDataWords,  // the object holds none: the image is written, empty
  kNoObject,     // base + ".mpo" could not be opened: no image is written
  kDamaged,      // the object is not whole: no image is written, and an old one stays
  kNotWritten    // the image could not be written; `error` says why, and no old image was harmed
};

struct ObjectImage {
  ImageOutcome outcome = ImageOutcome::kWritten;
  int damagedRecord = 0;
  IoError error;
};

ObjectImage WriteObjectImage(std::string_view base);

}  // namespace quarn
