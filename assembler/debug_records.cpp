// The assembler's side of --debug-info: pass 2's lines, words and definitions gathered into one
// module record per source module, and the file of all of them written beside the object.
#include "assembler/debug_records.h"

#include "assembler/assembler.h"
#include "platform/number_text.h"

namespace quarn {
namespace {

static_assert(kDebugSourceLevels == kSourceLevels);

std::string Trimmed(const char* text, std::size_t size) {
  return std::string(WithoutTrailingBlanks({text, size}));
}

debug_info::Section SectionRecord(const Assembler& as, bool absolute, int index) {
  if (absolute) return {debug_info::SectionKind::Absolute, {}};
  const Section& section = SectionOf(as, index);
  switch (section.kind) {
    case SectionKind::Program: return {debug_info::SectionKind::Program, {}};
    case SectionKind::Data: return {debug_info::SectionKind::Data, {}};
    case SectionKind::Common: return {debug_info::SectionKind::Common, Trimmed(section.name.data(), 6)};
  }
  return {};
}

// The module's number for a text, given on first use, so that a module lists only its own files.
int ModuleFile(DebugRecords& debug, int text) {
  if (debug.moduleFileOfText.size() < debug.texts.size()) debug.moduleFileOfText.resize(debug.texts.size(), 0);
  int& file = debug.moduleFileOfText[text];
  if (file == 0) {
    debug.textOfModuleFile.push_back(text);
    file = static_cast<int>(debug.textOfModuleFile.size());
  }
  return file;
}

// Where the line being assembled stands: in a macro expansion, the call, since the levels do not
// move while the stored lines of a call are assembled.
void CurrentPosition(Assembler& as, int& file, int& line) {
  DebugRecords& debug = as.debug;
  file = ModuleFile(debug, debug.levelText[as.level]);
  line = as.levels[as.level].fileLine;
}

// The word an object item carries, by its tag; false for the items that carry none.
bool ItemWord(char tag, std::initializer_list<std::uint16_t> words, std::uint16_t& word) {
  const std::uint16_t* field = words.begin();
  switch (tag) {
    case 'B': case 'C': case 'T': case 'N': case '%': case '#': case '&':
      word = field[0];
      return true;
    case 'E': case '!':  // a reference number first
      word = field[1];
      return true;
    default:
      return false;
  }
}

void AddSymbol(Assembler& as, const Symbol& symbol, debug_info::SymbolKind kind, const DebugDefinition& where) {
  debug_info::SymbolRecord record;
  record.name = Trimmed(symbol.name.data(), 6);
  record.kind = kind;
  if (kind == debug_info::SymbolKind::Ref) {
    record.section = {debug_info::SectionKind::External, {}};
  } else {
    record.section = SectionRecord(as, symbol.absolute, symbol.section);
    record.value = symbol.value;
  }
  if (where.noted) {
    record.file = ModuleFile(as.debug, where.file);
    record.line = where.line;
  }
  as.debug.module.symbols.push_back(std::move(record));
}

}  // namespace

std::string DebugFileName(const Assembler& as) { return debug_info::DebugInfoFileName(as.objectName); }

void NoteSourceOpened(Assembler& as, int level) {
  DebugRecords& debug = as.debug;
  const std::string& path = as.levels[level].path;
  int text = 0;
  while (text < static_cast<int>(debug.texts.size()) && debug.texts[text].name != path) ++text;
  if (text == static_cast<int>(debug.texts.size())) debug.texts.push_back({path, {}});
  debug.levelText[level] = text;
}

void NoteSourceLine(Assembler& as) {
  DebugRecords& debug = as.debug;
  int line = as.levels[as.level].fileLine;
  std::vector<std::string>& lines = debug.texts[debug.levelText[as.level]].lines;
  // A file copied twice is read twice; its lines are kept once.
  if (static_cast<std::size_t>(line) > lines.size())
    lines.push_back(Trimmed(as.statement.line.data() + 1, kLineColumns));
}

void NoteObjectItem(Assembler& as, char tag, std::initializer_list<std::uint16_t> words) {
  DebugRecords& debug = as.debug;
  switch (tag) {
    case '9': case 'A': case 'S': case 'P':
      debug.section = SectionRecord(as, tag == '9', as.currentSection);
      debug.location = *words.begin();
      return;
    default:
      break;
  }
  debug_info::WordRecord word;
  if (!ItemWord(tag, words, word.value)) return;
  CurrentPosition(as, word.file, word.line);
  word.section = debug.section;
  word.location = debug.location++;
  debug.module.words.push_back(word);
}

void NoteDefinition(Assembler& as, int symbol, bool equate) {
  DebugRecords& debug = as.debug;
  if (debug.definitions.size() <= static_cast<std::size_t>(symbol)) debug.definitions.resize(symbol + 1);
  DebugDefinition& definition = debug.definitions[symbol];
  if (definition.noted) return;
  definition = {true, equate, debug.levelText[as.level], as.levels[as.level].fileLine};
}

void StartDebugModule(Assembler& as) {
  DebugRecords& debug = as.debug;
  debug.module = {};
  debug.moduleFileOfText.assign(debug.texts.size(), 0);
  debug.textOfModuleFile.clear();
  debug.definitions.clear();
  ModuleFile(debug, debug.levelText[as.level]);  // the file the module starts in is its file 1
  const std::vector<Symbol>& symbols = as.module.symbols.symbols;
  debug.exported.assign(symbols.size(), false);
  for (std::size_t i = 0; i < symbols.size(); ++i) debug.exported[i] = symbols[i].exported;
}

void EndDebugModule(Assembler& as) {
  DebugRecords& debug = as.debug;
  debug_info::Module& module = debug.module;
  module.identifier = Trimmed(as.module.identifier.data(), as.module.identifier.size());
  module.stamp = {std::string(as.date.data(), as.date.size()), std::string(as.time.data(), as.time.size())};
  // The object's symbol order: bucket by bucket, each chain in order.
  const SymbolTable& table = as.module.symbols;
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    for (int i = table.buckets[bucket]; i >= 0; i = table.symbols[i].next) {
      const Symbol& symbol = table.symbols[i];
      DebugDefinition where =
          static_cast<std::size_t>(i) < debug.definitions.size() ? debug.definitions[i] : DebugDefinition{};
      if (symbol.kind == SymbolKind::External) {
        AddSymbol(as, symbol, debug_info::SymbolKind::Ref, where);
      } else if (symbol.kind == SymbolKind::Defined) {
        // A symbol defined only in pass 1 (its pass-2 line was in error) is taken by its attributes.
        bool equate = where.noted ? where.equate : (symbol.macroFlags & kRel) == 0;
        AddSymbol(as, symbol, equate ? debug_info::SymbolKind::Equ : debug_info::SymbolKind::Label, where);
        if (static_cast<std::size_t>(i) < debug.exported.size() && debug.exported[i])
          AddSymbol(as, symbol, debug_info::SymbolKind::Def, where);
      }
    }
  }
  for (int text : debug.textOfModuleFile) module.files.push_back(debug.texts[text]);
  debug.info.modules.push_back(std::move(module));
}

bool WriteDebugRecords(Assembler& as) {
  IoError error;
  if (WriteDebugInfoFile(DebugFileName(as), as.debug.info, error)) return true;
  WriteLine(as.console, IoErrorText(error));
  return false;
}

}  // namespace quarn
