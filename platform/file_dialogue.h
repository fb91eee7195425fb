// The file-name dialogue of the assembler and the linker: names taken from the command tail, and
// asked for, with a default, where the tail runs out. A table of prompts and default extensions
// drives it; the two programs differ only in the rules below.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace quarn {

struct DialogueFile {
  std::string_view prompt;       // "Source File"
  std::string_view defaultName;  // "NUL"
  std::string_view extension;    // "ASM"
};

struct DialogueRules {
  // The assembler scans a tab as a blank, as its statements do; to the linker it is a character
  // of a name.
  bool tabIsBlank = false;
  std::size_t nameLimit = std::string::npos;      // the longest name, and the longest extension
  std::size_t fullNameLimit = std::string::npos;  // the longest "NAME.EXT"
};

// The full names, "NAME.EXT", in the order of `files`. Names are upper-cased; a name followed by
// ";" names every file after it; an empty field between commas keeps the default; a reply of
// nothing but blanks is no answer and the question is asked again. The extension is looked for in
// the last path component. A name too long for the rules, or a stray character, is never cut or
// guessed at: in a reply the console says why and the question is asked again; in the command tail
// it is said and the dialogue fails (false), before any file is touched.
bool FileNameDialogue(Console& console, std::span<const DialogueFile> files, const DialogueRules& rules,
                      std::string_view commandTail, std::vector<std::string>& names);

}  // namespace quarn
