// Reading load files and object modules: one row per item tag with its fields and what it does, one
// table for each kind of file, since the linker writes some tags with fewer fields than the
// assembler does (a masked field of a load file carries only its word).
#include "disassembler/object_file.h"

#include <array>

#include "platform/number_text.h"
#include "platform/textfile.h"

namespace quarn {

namespace {

// Turns the text of a file into modules of words, symbols, references and entry points.
// ReadObjectFile picks the item table from the file's kind and passes each record to ReadRecord,
// which finds the tag's row, has ReadFields take the fields and Act apply them. One Reading is
// shared by them all and lasts from record to record, so a module may span several records and its
// words continue at the address reached so far. Order matters: a header opens the module that
// later items fill, and a record starting with ':' closes it.
constexpr std::size_t kItemColumns = 72;  // columns 73 to 80 identify the record

enum class Action : uint8_t {
  Header, Ignore, Reference, SymbolAbsolute, SymbolProgram, DefinitionAbsolute, DefinitionProgram,
  AddressAbsolute, AddressProgram, AddressData, AddressCommon,
  WordAbsolute, WordProgram, WordData, WordCommon, WordExternal,
  FieldProgram, FieldData, FieldCommon, FieldExternal, FieldUnknown,
  EntryAbsolute, EntryProgram, EndOfRecord,
};

// Fields: W a word of four hexadecimal digits, N a six-character name, I an eight-character
// identifier, b a byte of two digits.
struct ItemRow {
  char tag;
  std::string_view fields;
  Action action;
};

// The order of the W fields differs by tag, and Act relies on it: 'N' and '&' give the word first
// and the common number second, while 'E' and '!' give the reference number before the word. A
// mask comes last. For example, "#7E0300FF" is the word 7E03 with the mask 00FF.
constexpr ItemRow kObjectItems[] = {
    {'K', "WI", Action::Header},          {'0', "WI", Action::Header},
    {'M', "WNW", Action::Ignore},         {'U', "WN", Action::Ignore},
    {'4', "WN", Action::Reference},       {'V', "WN", Action::Reference},
    {'H', "WN", Action::SymbolAbsolute},  {'G', "WN", Action::SymbolProgram},
    {'J', "WNW", Action::Ignore},         {'6', "WN", Action::DefinitionAbsolute},
    {'5', "WN", Action::DefinitionProgram}, {'W', "WNW", Action::Ignore},
    {'9', "W", Action::AddressAbsolute},  {'A', "W", Action::AddressProgram},
    {'S', "W", Action::AddressData},      {'P', "WW", Action::AddressCommon},
    {'B', "W", Action::WordAbsolute},     {'C', "W", Action::WordProgram},
    {'T', "W", Action::WordData},         {'N', "WW", Action::WordCommon},
    {'E', "WW", Action::WordExternal},    {'%', "WW", Action::FieldProgram},
    {'#', "WW", Action::FieldData},       {'&', "WWW", Action::FieldCommon},
    {'!', "WWW", Action::FieldExternal},  {'1', "W", Action::EntryAbsolute},
    {'2', "W", Action::EntryProgram},     {'7', "W", Action::Ignore},
    {'F', "", Action::EndOfRecord},
};

// The field lengths decide where the next tag is looked for, so the two tables can't be swapped:
// '#' takes four digits here but eight in an object module. Tags absent from this table, such as
// 'E' or 'M', are refused in a load file.
constexpr ItemRow kLoadFileItems[] = {
    {'K', "WI", Action::Header},          {'0', "WI", Action::Header},
    {'G', "WN", Action::SymbolProgram},   {'H', "WN", Action::SymbolAbsolute},
    {'I', "WI", Action::Ignore},          {'J', "WNW", Action::Ignore},
    {'9', "W", Action::AddressAbsolute},  {'A', "W", Action::AddressProgram},
    {'B', "W", Action::WordAbsolute},     {'C', "W", Action::WordProgram},
    {'%', "W", Action::FieldUnknown},     {'#', "W", Action::FieldUnknown},
    {'&', "W", Action::FieldUnknown},     {'!', "W", Action::FieldUnknown},
    {'*', "b", Action::Ignore},           {'1', "W", Action::EntryAbsolute},
    {'2', "W", Action::EntryProgram},     {'7', "W", Action::Ignore},
    {'F', "", Action::EndOfRecord},
};

// The array size is a template parameter so that one search serves both tables. The pointer
// returned refers to the table itself; null means the tag is unknown to this kind of file.
template <std::size_t N>
const ItemRow* FindItem(const ItemRow (&rows)[N], char tag) {
  for (const ItemRow& row : rows)
    if (row.tag == tag) return &row;
  return nullptr;
}

// Only trailing blanks go; leading ones stay. A field of nothing but blanks gives an empty string.
std::string WithoutPadding(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// The reading position and what the items so far have set.
struct Reading {
  ObjectFile& file;
  std::string& problem;
  // Null before the first header and again after each ':' record. It points into file.modules, so
  // it has to be set again whenever that vector grows.
  ObjectModule* module = nullptr;
  Placement placement = Placement::Absolute;
  uint16_t address = 0;
  uint16_t commonNumber = 0;
  int recordNumber = 0;
};

// Words stand in the order of the row's W fields, and those the row lacks stay 0. No row has more
// than three W fields or more than one name or identifier, so this is room enough for each item.
struct ItemFields {
  std::array<uint16_t, 3> words{};
  std::string name;
};

// Returns false so that a caller can report and give up in one statement.
bool Fail(Reading& r, std::string_view what) {
  r.problem = "record " + std::to_string(r.recordNumber) + ": " + std::string(what);
  return false;
}

// The fields of the item whose tag stands at `column`; false when they run past the item columns
// or hold a character that is no hexadecimal digit.
bool ReadFields(Reading& r, std::string_view record, std::size_t& column, const ItemRow& row, ItemFields& out) {
  std::size_t at = column + 1;
  int words = 0;
  for (char field : row.fields) {
    const std::size_t width = field == 'W' ? 4 : field == 'N' ? 6 : field == 'I' ? 8 : 2;
    // Both limits are needed: a line may be shorter than 72 characters, and a longer one goes on
    // with identification columns that must not be read as digits.
    if (at + width > record.size() || at + width > kItemColumns)
      return Fail(r, std::string("item '") + row.tag + "' runs past column 72");
    std::string_view text = record.substr(at, width);
    if (field == 'N' || field == 'I') {
      out.name = WithoutPadding(text);
    } else {
      int value = 0;
      for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return Fail(r, std::string("item '") + row.tag + "' holds \"" + std::string(text) + "\"");
        value = value * 16 + digit;
      }
      // A byte field is checked for valid digits like a word, but its value is not kept.
      if (field == 'W') out.words[static_cast<std::size_t>(words++)] = static_cast<uint16_t>(value);
    }
    at += width;
  }
  // Moved only after every field has been read, to the column of the next tag.
  column = at;
  return true;
}

// The address steps on by one after each word, so an address item is needed only where a run
// starts. It wraps from FFFF to 0000.
void AddWord(Reading& r, uint16_t word, Relocation relocation, uint16_t mask = 0xFFFF, uint16_t number = 0) {
  r.module->words.push_back({r.placement, r.address, word, relocation, mask, number});
  r.address = static_cast<uint16_t>(r.address + 1);
}

void AddSymbol(Reading& r, const ItemFields& fields, bool programLabel, bool global) {
  r.module->symbols.push_back({fields.name, fields.words[0], programLabel, global});
}

bool Act(Reading& r, Action action, const ItemFields& f) {
  if (action == Action::Header) {
    r.file.modules.push_back({});
    // Taken afresh after push_back, which may move the earlier modules and leave old pointers
    // dangling.
    r.module = &r.file.modules.back();
    r.module->identifier = f.name;
    // Words that come before any address item of the new module are placed from absolute 0, not
    // where the previous module stopped.
    r.placement = Placement::Absolute;
    r.address = 0;
    return true;
  }
  if (action == Action::Ignore || action == Action::EndOfRecord) return true;
  // Headers, ignored items and the end of a record have returned by now; whatever is left writes
  // to the module or sets its position.
  if (r.module == nullptr) return Fail(r, "an item before the module header");
  const uint16_t w0 = f.words[0], w1 = f.words[1], w2 = f.words[2];
  switch (action) {
    case Action::Reference: r.module->externals.push_back(f.name); break;
    case Action::SymbolAbsolute: AddSymbol(r, f, false, false); break;
    case Action::SymbolProgram: AddSymbol(r, f, true, false); break;
    case Action::DefinitionAbsolute: AddSymbol(r, f, false, true); break;
    case Action::DefinitionProgram: AddSymbol(r, f, true, true); break;
    case Action::AddressAbsolute: r.placement = Placement::Absolute; r.address = w0; break;
    case Action::AddressProgram: r.placement = Placement::Program; r.address = w0; break;
    case Action::AddressData: r.placement = Placement::Data; r.address = w0; break;
    case Action::AddressCommon: r.placement = Placement::Common; r.address = w0; break;
    case Action::WordAbsolute: AddWord(r, w0, Relocation::Absolute); break;
    case Action::WordProgram: AddWord(r, w0, Relocation::Program); break;
    case Action::WordData: AddWord(r, w0, Relocation::Data); break;
    case Action::WordCommon: AddWord(r, w0, Relocation::Common, 0xFFFF, w1); break;
    case Action::WordExternal: AddWord(r, w1, Relocation::External, 0xFFFF, w0); break;
    case Action::FieldProgram: AddWord(r, w0, Relocation::Program, w1); break;
    case Action::FieldData: AddWord(r, w0, Relocation::Data, w1); break;
    case Action::FieldCommon: AddWord(r, w0, Relocation::Common, w2, w1); break;
    // With the mask 0 the word is marked as relocated, yet no bit is claimed as the relocated
    // field.
    case Action::FieldExternal: AddWord(r, w1, Relocation::External, w2, w0); break;
    // The linker left the field as it was, and the load file no longer says which bits it is.
    case Action::FieldUnknown: AddWord(r, w0, Relocation::Program, 0); break;
    case Action::EntryAbsolute:
    case Action::EntryProgram: r.module->entry = w0; break;
    default: break;
  }
  return true;
}

template <std::size_t N>
bool ReadRecord(Reading& r, std::string_view record, const ItemRow (&rows)[N]) {
  std::size_t column = 0;
  while (column < record.size() && column < kItemColumns) {
    const char tag = record[column];
    const ItemRow* row = FindItem(rows, tag);
    if (row == nullptr) {
      // Blanks after at least one header count as the end of the record; without an open module
      // they are an unknown item.
      if (tag == ' ' && r.module != nullptr) return true;  // a record left without its "F"
      return Fail(r, "unknown item '" + std::string(1, tag) + "' in column " + std::to_string(column + 1));
    }
    ItemFields fields;
    // ReadFields moves the column past the item, so the loop goes on at the next tag. After a
    // failure the message is already in r.problem.
    if (!ReadFields(r, record, column, *row, fields) || !Act(r, row->action, fields)) return false;
    if (row->action == Action::EndOfRecord) return true;
  }
  return true;
}

// The program that wrote the file, from the creator field of its first end-of-module record.
std::optional<FileKind> WriterOf(std::string_view text) {
  std::string_view line;
  while (NextLineOf(text, line)) {
    if (line.empty() || line[0] != ':') continue;
    std::string_view creator = line.size() > 39 ? line.substr(39, 8) : std::string_view();
    // The first ':' record decides alone. A creator that is neither of these gives nullopt, and
    // the kind suggested by the file's name is used.
    if (creator == "ASMQUARN") return FileKind::ObjectModule;
    if (creator.substr(0, 6) == "QVORDE") return FileKind::LoadFile;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// The file is emptied first, but after a failure it may still hold the modules read up to the bad
// record.
bool ReadObjectFile(std::string_view text, FileKind nameKind, ObjectFile& file, std::string& problem) {
  file = {};
  if (!text.empty() && text[0] == '\x01') {
    problem = "a load file in the compressed form, which holds no readable records";
    return false;
  }
  // WriterOf receives its own copy of the view, so its search leaves `text` at the start for the
  // loop below.
  file.kind = WriterOf(text).value_or(nameKind);
  Reading r{file, problem};
  std::string_view line;
  while (NextLineOf(text, line)) {
    // Blank lines and ':' records are counted too, so the number in a message is the line's
    // position in the file.
    ++r.recordNumber;
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (line[0] == ':') {
      // The next item that needs a module now fails unless a header comes first, so nothing is
      // added to a finished module.
      r.module = nullptr;
      continue;
    }
    const bool read = file.kind == FileKind::LoadFile ? ReadRecord(r, line, kLoadFileItems)
                                                      : ReadRecord(r, line, kObjectItems);
    if (!read) return false;
  }
  if (file.modules.empty()) {
    problem = "no module in it";
    return false;
  }
  return true;
}

}  // namespace quarn
