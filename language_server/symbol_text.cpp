/*
 * Puts a symbol from an assembly run into words for the editor. The value text, the protocol's
 * kind number and the one-line description all ask SectionOfSymbol where the symbol lives, and a
 * null answer stands for an absolute value. DescribeSymbol builds on ValueText, so both show the
 * same number and relocation mark.
 */
#include "language_server/symbol_text.h"

#include <cstdio>

#include "language_server/analysis.h"

namespace quarn::lsp {
namespace {

// The index is checked against the module's own sections, so the symbol must come from that same
// module.
const Section* SectionOfSymbol(const ModuleFacts& module, const Symbol& symbol) {
  if (symbol.absolute || symbol.section < 0 ||
      symbol.section >= static_cast<int>(module.sections.size()))
    return nullptr;
  return &module.sections[static_cast<std::size_t>(symbol.section)];
}

std::string SectionText(const Section& section) {
  switch (section.kind) {
    case SectionKind::Program: return "program section";
    case SectionKind::Data: return "data section";
    case SectionKind::Common: return "common " + TrimmedName(section.name);
  }
  return "";
}

}  // namespace

std::string ValueText(const ModuleFacts& module, const Symbol& symbol) {
  switch (symbol.kind) {
    case SymbolKind::Undefined: return "UNDF";
    case SymbolKind::External: return symbol.secondary ? "SREF" : "REF";
    case SymbolKind::Defined:
    case SymbolKind::Predefined: break;
  }
  // Room enough: a 32-bit value needs at most ">", eight digits and the terminator, ten in all.
  // Shorter values are padded to four digits, so 18 becomes ">0012".
  char text[16];
  std::snprintf(text, sizeof text, ">%04X", static_cast<unsigned>(symbol.value));
  std::string value = text;
  if (const Section* section = SectionOfSymbol(module, symbol))
    value += section->kind == SectionKind::Program ? '\'' : section->kind == SectionKind::Data ? '"' : '+';
  return value;
}

// Goes by the section alone, not by symbol.kind: whatever has no section is a constant.
int SymbolKindOf(const ModuleFacts& module, const Symbol& symbol) {
  const Section* section = SectionOfSymbol(module, symbol);
  if (section == nullptr) return kConstantSymbol;
  return section->kind == SectionKind::Program ? kFieldSymbol : kVariableSymbol;
}

// A defined program label LOOP at 18 that is exported reads "LOOP = >0012', program section,
// exported (DEF)". The other kinds return early, without section or export.
std::string DescribeSymbol(const ModuleFacts& module, const Symbol& symbol) {
  std::string name = TrimmedName(symbol.name);
  switch (symbol.kind) {
    case SymbolKind::Undefined: return name + ": undefined";
    case SymbolKind::External:
      return name + (symbol.secondary ? ": external (SREF)" : ": external (REF)");
    case SymbolKind::Predefined: return name + " = " + ValueText(module, symbol) + ", predefined";
    case SymbolKind::Defined: break;
  }
  std::string text = name + " = " + ValueText(module, symbol);
  const Section* section = SectionOfSymbol(module, symbol);
  text += section != nullptr ? ", " + SectionText(*section) : ", absolute";
  if ((symbol.macroFlags & kDef) != 0) text += ", exported (DEF)";
  return text;
}

// Only trailing blanks go: "AB CD  " gives "AB CD", and an identifier of blanks alone gives an
// empty string.
std::string IdentifierText(const Ident& identifier) {
  std::string text(identifier.data(), identifier.size());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace quarn::lsp
