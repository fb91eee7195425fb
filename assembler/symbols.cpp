// The symbol table: 61 bucket chains that decide every output order, the open-addressed index
// beside them for lookups, and the pass-1 and pass-2 rules for labels, DEF, REF and SREF.
#include <cstring>

#include "assembler/assembler.h"
#include "assembler/editor_run.h"

namespace quarn {
namespace {

// Keeps symbols in one array and reaches them two ways, through bucket chains and through a probed
// index, both holding positions in that array. InsertSymbol updates all three together, and
// ResetSymbols prepares them before the first insertion. Pass 1 gives labels and declarations
// their kinds and values without reporting conflicts; pass 2 looks the names up again through
// LookUpSymbol, compares and reports.
std::uint64_t NameKey(const Name& name) {
  std::uint64_t key = 0;
  std::memcpy(&key, name.data(), name.size());
  return key;
}

// The mask works as a remainder only while the index size is a power of two.
std::size_t FirstSlot(const SymbolTable& table, const Name& name) {
  return static_cast<std::size_t>((NameKey(name) * 0x9E3779B97F4A7C15ull) >> 32) &
         (table.index.size() - 1);
}

}  // namespace

// Gives -1 for an unknown name. Probing ends at the first free slot, which exists because
// IndexSymbol keeps at least half of them free.
int FindSymbol(const SymbolTable& table, const Name& name) {
  if (table.index.empty()) return -1;
  std::size_t mask = table.index.size() - 1;
  for (std::size_t slot = FirstSlot(table, name);; slot = (slot + 1) & mask) {
    int i = table.index[slot];
    if (i < 0 || SameName(table.symbols[i].name, name)) return i;
  }
}

void IndexSymbol(SymbolTable& table, int symbol) {
  if ((table.symbols.size()) * 2 > table.index.size()) {
    // Fourfold, so that a big module re-places its symbols a third as often as doubling would;
    // the index stays between an eighth and a half full.
    table.index.assign(table.index.empty() ? 64 : table.index.size() * 4, -1);
    // The growth emptied the index, so the other symbols are placed again; this one is placed
    // below. With 64 slots the 33rd symbol (66 > 64) brings 256, and the nested calls do not grow
    // it again.
    for (int i = 0; i < static_cast<int>(table.symbols.size()); ++i)
      if (i != symbol) IndexSymbol(table, i);
  }
  std::size_t mask = table.index.size() - 1;
  std::size_t slot = FirstSlot(table, table.symbols[symbol].name);
  while (table.index[slot] >= 0) slot = (slot + 1) & mask;
  table.index[slot] = symbol;
}

void IndexAllSymbols(SymbolTable& table) {
  // Sized before filling, so IndexSymbol need not grow it midway: 100 symbols get 256 slots.
  std::size_t size = 64;
  while (size < table.symbols.size() * 2) size *= 2;
  table.index.assign(size, -1);
  for (int i = 0; i < static_cast<int>(table.symbols.size()); ++i) IndexSymbol(table, i);
}

// The name must not be in the table yet: FindSymbol would go on returning the older entry.
int InsertSymbol(SymbolTable& table, const Symbol& symbol) {
  int bucket = NameHash(symbol.name);
  table.symbols.push_back(symbol);
  int index = static_cast<int>(table.symbols.size()) - 1;
  table.symbols[index].next = table.buckets[bucket];
  table.buckets[bucket] = index;
  IndexSymbol(table, index);
  return index;
}

void ResetSymbols(SymbolTable& table) {
  table.symbols.clear();
  table.references.clear();
  table.strings.clear();
  // Chains and index must be emptied before the predefined names go in, since InsertSymbol reads
  // both.
  table.buckets.fill(-1);
  table.index.assign(64, -1);
  InsertPredefinedSymbols(table);
}

int FindOrInsertSymbol(SymbolTable& table, const Name& name) {
  int index = FindSymbol(table, name);
  if (index >= 0) return index;
  Symbol symbol;
  symbol.name = name;
  return InsertSymbol(table, symbol);
}

// In pass 1 or a quiet lookup an unknown name gives -1 and is not added; otherwise it is inserted
// and the use recorded.
int LookUpSymbol(Assembler& as, const Name& name, bool asDefinition) {
  SymbolTable& table = as.module.symbols;
  if (!IsPass2(as) || as.macros.quietLookup) return FindSymbol(table, name);
  int index = FindOrInsertSymbol(table, name);
  Symbol& symbol = table.symbols[index];
  if (as.module.options[kOptionCrossReference] && symbol.kind != SymbolKind::Predefined) {
    const SourceLevel& source = as.levels[as.level];
    // Each record carries the position of the symbol's previous one, so the chain runs from the
    // newest use back.
    table.references.push_back({source.marker, source.lineNumber, asDefinition, symbol.references});
    symbol.references = static_cast<int>(table.references.size()) - 1;
  }
  if (as.editor != nullptr && symbol.kind != SymbolKind::Predefined)
    KeepReference(as, index, asDefinition);
  return index;
}

void DefineLabel(Assembler& as) {
  Statement& statement = as.statement;
  if (!statement.hasLabel || statement.labelConsumed) return;
  statement.labelConsumed = true;
  SymbolTable& table = as.module.symbols;
  if (!IsPass2(as)) {
    Symbol& symbol = table.symbols[FindOrInsertSymbol(table, statement.label)];
    // The first definition keeps its value; a repeated label or one declared by REF passes
    // silently here and is reported in pass 2.
    if (symbol.kind != SymbolKind::Undefined) return;
    symbol.kind = SymbolKind::Defined;
    symbol.value = as.location;
    symbol.absolute = as.absoluteMode;
    symbol.section = as.currentSection;
    symbol.isUnsigned = true;
    symbol.macroFlags |= kRel;
    return;
  }
  // What is wrong with the label is said about the label, whatever token the line is on.
  constexpr int kLabelColumn = 1;
  int index = LookUpSymbol(as, statement.label, true);
  Symbol& symbol = table.symbols[index];
  if (symbol.kind != SymbolKind::Defined) {
    RecordDiagnosticAt(as, kRefAndDef, kLabelColumn);
    return;
  }
  // Tested before the location, because a second definition usually stands elsewhere and would
  // otherwise be reported as a pass conflict.
  if (symbol.definedInPass2) {
    RecordDiagnosticAt(as, kDuplicateDefinition, kLabelColumn);
    return;
  }
  if (symbol.value != as.location || symbol.absolute != as.absoluteMode ||
      (!as.absoluteMode && symbol.section != as.currentSection))
    RecordDiagnosticAt(as, kPassConflict, kLabelColumn);
  symbol.definedInPass2 = true;
  symbol.macroFlags |= kRel;
  if (as.debug.on) NoteDefinition(as, index, false);
}

void DeclareSymbol(Assembler& as, Directive directive, const Name& name) {
  SymbolTable& table = as.module.symbols;
  bool secondary = directive == Directive::SREF;
  if (!IsPass2(as)) {
    int index = FindSymbol(table, name);
    if (index < 0) {
      Symbol symbol;
      symbol.name = name;
      if (directive == Directive::DEF) {
        symbol.exported = true;
        symbol.macroFlags = kDef;
      } else {
        symbol.kind = SymbolKind::External;
        symbol.secondary = secondary;
      }
      InsertSymbol(table, symbol);
      return;
    }
    Symbol& symbol = table.symbols[index];
    if (directive == Directive::DEF) {
      // A DEF ahead of its label has already set exported on the new entry, whose kind DefineLabel
      // fills in later.
      if (symbol.kind == SymbolKind::Defined) symbol.exported = true;
      symbol.macroFlags |= kDef;
    } else if (symbol.kind == SymbolKind::Undefined || symbol.kind == SymbolKind::External) {
      // REF after DEF of the same name also lands here, so pass 2 reports the conflict at the DEF
      // line.
      symbol.kind = SymbolKind::External;
      symbol.secondary = secondary;
    }
    return;
  }
  // REF and SREF count as the defining place of an external name; DEF is only a use, as the label
  // defines it.
  Symbol& symbol = table.symbols[LookUpSymbol(as, name, directive != Directive::DEF)];
  if (directive == Directive::DEF) {
    symbol.macroFlags |= kDef;
    if (symbol.kind == SymbolKind::External) RecordDiagnostic(as, kRefAndDef);
    if (symbol.kind == SymbolKind::Undefined) RecordDiagnostic(as, kUndefinedSymbol);
  } else if (symbol.kind != SymbolKind::External) {
    RecordDiagnostic(as, kRefAndDef);
  }
}

}  // namespace quarn
