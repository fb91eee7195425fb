// The source view: read from a debug-information file or gathered from load files, and the
// questions the displays ask of it.
#include "simulator/source_view.h"

#include "platform/number_text.h"

namespace quarn {

// The name is stored before the read, but fromFile is set only after a good one, since it makes
// AddLoadFileSymbols ignore the load files. The lookup points into the information, so it is built
// last.
bool ReadSourceView(SourceView& view, std::string_view fileName, std::string& problem) {
  view.fileName = std::string(fileName);
  if (!debug_info::ReadDebugInfoFile(fileName, view.info, problem)) return false;
  view.fromFile = true;
  view.lookup = debug_info::BuildLookup(view.info);
  return true;
}

void AddLoadFileSymbols(SourceView& view, const std::vector<debug_info::SymbolRecord>& symbols) {
  if (view.fromFile || symbols.empty()) return;
  std::vector<debug_info::SymbolRecord>& globals = view.info.globals;
  for (const debug_info::SymbolRecord& symbol : symbols) {
    bool known = false;
    // A known symbol is replaced where it stands and keeps its place in the list. When one call
    // brings a name twice, the later record wins.
    for (debug_info::SymbolRecord& global : globals) {
      if (global.name != symbol.name) continue;
      global = symbol;
      known = true;
    }
    if (!known) globals.push_back(symbol);
  }
  view.info.linked = true;
  // The old lookup may point at records that push_back has moved, so it is built again after the
  // last change.
  view.lookup = debug_info::BuildLookup(view.info);
}

std::string PlaceText(const SourceView& view, std::uint16_t address) {
  std::string place;
  if (const debug_info::LabelPlace* label = debug_info::LabelAtOrBefore(view.lookup, address)) {
    place = debug_info::LabelAndOffset(*label, address);
  } else {
    place = ">" + HexText(address, 4);
  }
  if (const debug_info::WordPlace* word = debug_info::WordAt(view.lookup, address)) {
    const debug_info::Module& module = *word->module;
    // File numbers count from 1, the vector from 0.
    place += "  " + module.files[word->word->file - 1].name + ":" + std::to_string(word->word->line) + "  ";
    place += debug_info::SourceText(module, word->word->file, word->word->line);
  }
  return place;
}

std::optional<std::string> NameReplaced(const SourceView& view, std::string_view answer) {
  std::string_view prefix = answer.starts_with("@=") ? "@" : "";
  if (!answer.starts_with("=") && prefix.empty()) return std::nullopt;
  // The added 1 skips the equals sign: "=LOOP" is cut after one character, "@=LOOP" after two.
  std::string_view name = answer.substr(prefix.size() + 1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::optional<std::uint16_t> value = debug_info::SymbolValue(view.info, name);
  if (!value) return std::nullopt;
  // As few digits as the value needs, so that the three-digit questions take an address too.
  int digits = 1;
  while (digits < 4 && (*value >> (4 * digits)) != 0) ++digits;
  // A value of >600 gives three digits, as a shift by 12 leaves nothing, so "@=NAME" becomes
  // "@600". Zero still gives one digit.
  return std::string(prefix) + HexText(*value, digits);
}

std::optional<std::uint16_t> FirstDifferingWord(const SourceView& view, const std::int16_t* program,
                                                int programWords) {
  // Program words are signed: >F900 is held as a negative number, and the mask brings it back to
  // the unsigned value before the comparison. Addresses from programWords up are passed over, as
  // memory has no word there. First means first in the order of the lookup.
  for (const debug_info::WordPlace& place : view.lookup.words)
    if (place.address < programWords && (program[place.address] & 0xFFFF) != place.word->value)
      return place.address;
  return std::nullopt;
}

}  // namespace quarn
