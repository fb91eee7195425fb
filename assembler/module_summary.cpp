// Pass 1's module frame and the module summaries that carry a module from pass 1 to pass 2 through
// "$TEMP.DAT" when the source holds more than one module. Writer and reader of that file live
// together here, so that its format is stated once.
#include <cstring>

#include "assembler/assembler.h"

namespace quarn {
namespace {

// Every field of a record follows a blank; numbers take four digits.
void AddName(std::string& out, const Name& name) {
  out += ' ';
  out.append(name.data(), name.size());
}

void AddHex(std::string& out, unsigned value) {
  out += ' ';
  AppendHex(out, value, 4);
}

void AddDecimal(std::string& out, unsigned value) {
  out += ' ';
  AppendDecimal(out, value, 4);
}

void PutRecord(Assembler& as, std::string& record) {
  record += '\n';
  if (std::fwrite(record.data(), 1, record.size(), as.temp) != record.size()) FailWorkFile(as, "$TEMP.DAT");
  record.clear();
}

// The reading side: numbers are taken leniently, as the writer's fixed widths need not be trusted.
struct Cursor {
  std::string_view text;
  std::size_t position = 1;  // after the record letter

  char Next() { return position < text.size() ? text[position++] : ' '; }
  Name TakeName() {
    Next();  // the blank before the field
    Name name;
    for (char& c : name) c = Next();
    return name;
  }
  unsigned TakeNumber(unsigned base) {
    while (position < text.size() && text[position] == ' ') ++position;
    unsigned value = 0;
    for (;;) {
      char c = Next();
      int digit = HexDigitValue(c);
      if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
      value = value * base + static_cast<unsigned>(digit);
    }
    return value;
  }
};

int FindCommon(const Module& module, const Name& name) {
  for (int i = 0; i < static_cast<int>(module.sections.size()); ++i)
    if (module.sections[i].kind == SectionKind::Common && module.sections[i].name == name) return i;
  return -1;
}

int AddSection(Module& module, SectionKind kind, const Name& name, std::uint16_t size) {
  module.sections.push_back({kind, name, size, 0});
  int index = static_cast<int>(module.sections.size()) - 1;
  module.sectionOrder.push_back(index);
  return index;
}

// The last user symbol of each bucket, -1 where there is none: the reader appends behind it, so
// that reading a summary costs the same for every symbol, however long the chains grow.
using BucketTails = std::array<int, kBuckets>;

BucketTails FindTails(const SymbolTable& table) {
  BucketTails tails;
  tails.fill(-1);
  for (int bucket = 0; bucket < kBuckets; ++bucket)
    for (int i = table.buckets[bucket]; i >= 0 && table.symbols[i].kind != SymbolKind::Predefined;
         i = table.symbols[i].next)
      tails[bucket] = i;
  return tails;
}

// Keeps the chain order of the writer's table: the symbol goes behind the other user symbols of
// its bucket, ahead of the predefined ones. The index is made once the whole summary is read.
void AppendUserSymbol(SymbolTable& table, BucketTails& tails, Symbol symbol) {
  int bucket = NameHash(symbol.name);
  int previous = tails[bucket];
  symbol.next = previous < 0 ? table.buckets[bucket] : table.symbols[previous].next;
  table.symbols.push_back(symbol);
  int index = static_cast<int>(table.symbols.size()) - 1;
  if (previous < 0) {
    table.buckets[bucket] = index;
  } else {
    table.symbols[previous].next = index;
  }
  tails[bucket] = index;
}

}  // namespace

void ResetModule(Assembler& as) {
  Module& module = as.module;
  module.identifier = kNoIdentifier;
  module.options.fill(false);
  module.sections.assign(1, Section{});
  module.sectionOrder.assign(1, 0);
  module.loads.clear();
  module.libraries.clear();
  ResetSymbols(module.symbols);
  ResetLocationState(as);
}

void ResetLocationState(Assembler& as) {
  ObjectWriter& object = as.object;
  as.location = 0;
  as.absoluteMode = false;
  as.absoluteHighWater = 0;
  as.currentSection = 0;
  as.definitionOpen = false;
  as.endSeen = false;
  object.enabled = true;
  object.loadAddressDue = false;
  object.bytePending = false;
  as.nextMarker = 'A';
}

void EndModulePass1(Assembler& as) {
  UpdateHighWater(as);
  // A single module keeps its tables in memory for pass 2.
  if (SourceAtEnd(as) && as.firstModule) return;
  as.firstModule = false;
  WriteModuleSummary(as);
}

void WriteModuleSummary(Assembler& as) {
  Module& module = as.module;
  std::string record = "O";
  for (bool option : module.options) AddDecimal(record, option ? 1 : 0);
  PutRecord(as, record);
  record += "I ";
  record.append(module.identifier.data(), 8);
  PutRecord(as, record);
  record += "P";
  AddHex(record, module.sections[0].size);
  PutRecord(as, record);
  for (int index : module.sectionOrder) {
    const Section& section = module.sections[index];
    if (section.kind == SectionKind::Program) continue;
    record += section.kind == SectionKind::Data ? "D" : "C";
    AddHex(record, section.size);
    if (section.kind == SectionKind::Common) AddName(record, section.name);
    PutRecord(as, record);
  }
  for (const Name& name : module.loads) {
    record += "F";
    AddName(record, name);
    PutRecord(as, record);
  }
  const SymbolTable& table = module.symbols;
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    for (int i = table.buckets[bucket]; i >= 0; i = table.symbols[i].next) {
      const Symbol& symbol = table.symbols[i];
      switch (symbol.kind) {
        case SymbolKind::Predefined: continue;
        case SymbolKind::Undefined:
          record += "U";
          AddName(record, symbol.name);
          break;
        case SymbolKind::External:
          record += "X";
          AddName(record, symbol.name);
          AddDecimal(record, symbol.secondary ? 1 : 0);
          break;
        case SymbolKind::Defined: {
          record += "L";
          AddName(record, symbol.name);
          AddHex(record, symbol.value);
          AddDecimal(record, symbol.exported ? 1 : 0);
          AddDecimal(record, symbol.absolute ? 1 : 0);
          if (symbol.absolute) {
            AddDecimal(record, symbol.isUnsigned ? 1 : 0);
            // A symbol a macro reference made out of a macro's name (always absolute) says so in
            // one more field: pass 2 must see it as pass 1 did.
            if ((symbol.macroFlags & kMac) != 0) AddDecimal(record, 1);
            break;
          }
          const Section& section = module.sections[symbol.section];
          record += section.kind == SectionKind::Program ? " P" : (section.kind == SectionKind::Data ? " D" : " C");
          if (section.kind == SectionKind::Common) AddName(record, section.name);
          break;
        }
      }
      PutRecord(as, record);
    }
  }
  record += "E";
  PutRecord(as, record);
}

bool ReadModuleSummary(Assembler& as) {
  Module& module = as.module;
  BucketTails tails = FindTails(module.symbols);
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, as.temp) != nullptr) {
    std::string_view text(buffer, std::strcspn(buffer, "\n"));
    if (text.empty()) continue;
    Cursor cursor{text};
    switch (text[0]) {
      case 'O':
        for (bool& option : module.options) option = cursor.TakeNumber(10) != 0;
        break;
      case 'I':
        cursor.Next();
        for (char& c : module.identifier) c = cursor.Next();
        break;
      case 'P':
        module.sections[0].size = static_cast<std::uint16_t>(cursor.TakeNumber(16));
        break;
      case 'D':
        AddSection(module, SectionKind::Data, MakeName("$DATA"),
                   static_cast<std::uint16_t>(cursor.TakeNumber(16)));
        break;
      case 'C': {
        auto size = static_cast<std::uint16_t>(cursor.TakeNumber(16));
        cursor.position -= 1;  // the number's reader took the blank before the name
        AddSection(module, SectionKind::Common, cursor.TakeName(), size);
        break;
      }
      case 'F':
        module.loads.push_back(cursor.TakeName());
        break;
      case 'U':
      case 'X':
      case 'L': {
        Symbol symbol;
        symbol.name = cursor.TakeName();
        if (text[0] == 'X') {
          symbol.kind = SymbolKind::External;
          symbol.secondary = cursor.TakeNumber(10) != 0;
        } else if (text[0] == 'L') {
          symbol.kind = SymbolKind::Defined;
          symbol.value = static_cast<std::uint16_t>(cursor.TakeNumber(16));
          symbol.exported = cursor.TakeNumber(10) != 0;
          symbol.absolute = cursor.TakeNumber(10) != 0;
          if (symbol.absolute) {
            symbol.isUnsigned = cursor.TakeNumber(10) != 0;
            if (cursor.TakeNumber(10) != 0) symbol.macroFlags = kMac;
          } else {
            char letter = cursor.Next();
            if (letter == 'D') {
              for (int i = 0; i < static_cast<int>(module.sections.size()); ++i)
                if (module.sections[i].kind == SectionKind::Data) symbol.section = i;
            } else if (letter == 'C') {
              int common = FindCommon(module, cursor.TakeName());
              symbol.section = common < 0 ? 0 : common;
            }
          }
        }
        AppendUserSymbol(module.symbols, tails, symbol);
        break;
      }
      case 'E':
        IndexAllSymbols(module.symbols);
        return true;
      default:
        break;
    }
  }
  if (std::ferror(as.temp)) FailWorkFile(as, "$TEMP.DAT");
  IndexAllSymbols(module.symbols);
  return false;
}

}  // namespace quarn
