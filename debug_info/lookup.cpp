// The address and name index over a linked program's debug information.
#include "debug_info/lookup.h"

#include <algorithm>

#include "platform/number_text.h"

namespace quarn::debug_info {
namespace {

// A global symbol of absolute value may be a constant (an EQU that DEF exports, an absolute
// symbol of a load file): only the modules' own label records name absolute addresses.
bool IsAddressLabel(const SymbolRecord& symbol) {
  switch (symbol.kind) {
    case SymbolKind::Label: return symbol.section.kind != SectionKind::External;
    case SymbolKind::Global:
      return symbol.section.kind != SectionKind::External && symbol.section.kind != SectionKind::Absolute;
    default: return false;
  }
}

// Names as the assembler holds them: upper case, so "=loop" finds LOOP.
bool SameName(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = wanted[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (name[i] != c) return false;
  }
  return true;
}

}  // namespace

Lookup BuildLookup(const DebugInfo& info) {
  Lookup lookup;
  // Global symbols first, so that at an address shared with a module's own label the name that
  // the whole program knows is the one shown.
  for (const SymbolRecord& symbol : info.globals)
    if (IsAddressLabel(symbol)) lookup.labels.push_back({symbol.value, &symbol});
  // Before the linker has placed them, only the absolute sections' locations are addresses: an
  // assembler's file serves an object of absolute origins as it is.
  auto placed = [&info](const Section& section) { return info.linked || section.kind == SectionKind::Absolute; };
  for (const Module& module : info.modules) {
    for (const WordRecord& word : module.words)
      if (placed(word.section)) lookup.words.push_back({word.location, &module, &word});
    for (const SymbolRecord& symbol : module.symbols)
      if (IsAddressLabel(symbol) && placed(symbol.section)) lookup.labels.push_back({symbol.value, &symbol});
  }
  auto byAddress = [](const auto& a, const auto& b) { return a.address < b.address; };
  std::stable_sort(lookup.words.begin(), lookup.words.end(), byAddress);
  std::stable_sort(lookup.labels.begin(), lookup.labels.end(), byAddress);
  auto sameAddress = [](const auto& a, const auto& b) { return a.address == b.address; };
  lookup.words.erase(std::unique(lookup.words.begin(), lookup.words.end(), sameAddress), lookup.words.end());
  lookup.labels.erase(std::unique(lookup.labels.begin(), lookup.labels.end(), sameAddress),
                      lookup.labels.end());
  return lookup;
}

const WordPlace* WordAt(const Lookup& lookup, std::uint16_t address) {
  auto it = std::lower_bound(lookup.words.begin(), lookup.words.end(), address,
                             [](const WordPlace& place, std::uint16_t wanted) { return place.address < wanted; });
  return it != lookup.words.end() && it->address == address ? &*it : nullptr;
}

const LabelPlace* LabelAtOrBefore(const Lookup& lookup, std::uint16_t address) {
  auto it = std::upper_bound(lookup.labels.begin(), lookup.labels.end(), address,
                             [](std::uint16_t wanted, const LabelPlace& place) { return wanted < place.address; });
  return it == lookup.labels.begin() ? nullptr : &*(it - 1);
}

std::optional<std::uint16_t> SymbolValue(const DebugInfo& info, std::string_view name) {
  for (const SymbolRecord& symbol : info.globals)
    if (SameName(symbol.name, name)) return symbol.value;
  for (const Module& module : info.modules)
    for (const SymbolRecord& symbol : module.symbols)
      if (symbol.kind != SymbolKind::Ref && SameName(symbol.name, name)) return symbol.value;
  return std::nullopt;
}

std::string_view SourceText(const Module& module, int file, int line) {
  if (file < 1 || static_cast<std::size_t>(file) > module.files.size()) return {};
  const std::vector<std::string>& lines = module.files[file - 1].lines;
  if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return {};
  return lines[line - 1];
}

std::string LabelAndOffset(const LabelPlace& label, std::uint16_t address) {
  std::string text = label.symbol->name;
  unsigned offset = static_cast<std::uint16_t>(address - label.address);
  if (offset == 0) return text;
  int digits = 1;
  while (digits < 4 && (offset >> (4 * digits)) != 0) ++digits;
  text += '+';
  AppendHex(text, offset, digits);
  return text;
}

}  // namespace quarn::debug_info
