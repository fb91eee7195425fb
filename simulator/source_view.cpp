// The source view's state: read from a debug-information file, or gathered from load files.
#include "simulator/source_view.h"

namespace quarn {

void AddLoadFileSymbols(SourceView& view, const std::vector<debug_info::SymbolRecord>& symbols) {
  if (view.fromFile || symbols.empty()) return;
  std::vector<debug_info::SymbolRecord>& globals = view.info.globals;
  for (const debug_info::SymbolRecord& symbol : symbols) {
    bool known = false;
    for (debug_info::SymbolRecord& global : globals) {
      if (global.name != symbol.name) continue;
      global = symbol;
      known = true;
    }
    if (!known) globals.push_back(symbol);
  }
  view.info.linked = true;
  view.lookup = debug_info::BuildLookup(view.info);
}

}  // namespace quarn
