// Questions a debugger asks of a linked program's debug information: which source line made the
// word at an address, which label an address is nearest to, what address a name stands for. Built
// once when the information is read; every answer is then a binary search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug_info/debug_info.h"

namespace quarn::debug_info {

struct WordPlace {
  std::uint16_t address = 0;
  const Module* module = nullptr;
  const WordRecord* word = nullptr;
};

struct LabelPlace {
  std::uint16_t address = 0;
  const SymbolRecord* symbol = nullptr;
};

// Points into the DebugInfo it was built from, which must outlive it and stay unchanged.
struct Lookup {
  std::vector<WordPlace> words;    // by address; the first word made for an address wins
  // Labels and the relocatable global symbols, by address, one name per address.
  std::vector<LabelPlace> labels;
};

Lookup BuildLookup(const DebugInfo& info);

const WordPlace* WordAt(const Lookup& lookup, std::uint16_t address);
// The label at `address` or the nearest before it.
const LabelPlace* LabelAtOrBefore(const Lookup& lookup, std::uint16_t address);
// The value of a label or symbol by name (names compare as the assembler's do, upper case): a
// global symbol first, then the first module that defines it. REF records name no value.
std::optional<std::uint16_t> SymbolValue(const DebugInfo& info, std::string_view name);
// The text of a line of one of a module's files; empty when the file holds no such line.
std::string_view SourceText(const Module& module, int file, int line);
// "NAME", or "NAME+1C" with the offset in hexadecimal: how a display names an address past a label.
std::string LabelAndOffset(const LabelPlace& label, std::uint16_t address);

}  // namespace quarn::debug_info
