// What quarnemu knows of the program's source: the debug information named by --debug-info, or
// else the symbols of the load files, which name addresses but give no lines. Used only at stops,
// at prompts and in listings, never while the engine runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug_info/debug_info.h"
#include "debug_info/lookup.h"

namespace quarn {

struct SourceView {
  bool fromFile = false;       // --debug-info named a file that could be read
  std::string fileName;        // as given
  debug_info::DebugInfo info;  // the file's, or the load files' symbols as globals
  debug_info::Lookup lookup;   // into `info`; built again whenever it changes
};

// Names are known: the displays of the debug information are on.
inline bool HasNames(const SourceView& view) { return view.fromFile || !view.info.globals.empty(); }

// Reads the file --debug-info named; false, with `problem` set, when it cannot be used at all.
bool ReadSourceView(SourceView& view, std::string_view fileName, std::string& problem);

// The symbols of one record of a load file, taken unless a debug-information file was named; a
// name already known takes its new value.
void AddLoadFileSymbols(SourceView& view, const std::vector<debug_info::SymbolRecord>& symbols);

// Where an address stands: "LOOP+1  main.asm:6  LOOP   ADD  ONE", or as much of it as is known
// (">0123" when no label lies before it).
std::string PlaceText(const SourceView& view, std::uint16_t address);

// An answer "=NAME" (or "@=NAME") with the name's value in hexadecimal in its place; nullopt when
// the answer names no symbol, so that it is refused as any bad number is.
std::optional<std::string> NameReplaced(const SourceView& view, std::string_view answer);

// The first word of the debug information that memory does not hold, if any.
std::optional<std::uint16_t> FirstDifferingWord(const SourceView& view, const std::int16_t* program,
                                                int programWords);

}  // namespace quarn
