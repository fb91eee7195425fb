// What quarnemu knows of the program's source: the debug information named by --debug-info, or
// else the symbols of the load files, which name addresses but give no lines. Used only at stops,
// at prompts and in listings, never while the engine runs.
#pragma once

#include <string>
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

// The symbols of one record of a load file, taken unless a debug-information file was named; a
// name already known takes its new value.
void AddLoadFileSymbols(SourceView& view, const std::vector<debug_info::SymbolRecord>& symbols);

}  // namespace quarn
