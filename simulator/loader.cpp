// L and LOAD: the load-address and data fields of a load file's tagged records put into program
// memory; the load stops quietly at the first record that is not of that form. The linker's symbol
// items are longer than the other fields: they are read whole, load no word, and name addresses.
#include "simulator/loader.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/number_text.h"
#include "platform/textfile.h"
#include "simulator/dialogue.h"
#include "simulator/source_display.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

constexpr int kFieldWidth = 5;  // a tag character and four hexadecimal characters
constexpr int kFirstRecordLastColumn = 68;  // eleven fields from column 14
constexpr int kLaterRecordLastColumn = 70;  // fourteen fields from column 1
constexpr int kRecordEndColumn = 72;        // the items end here; the identification follows
constexpr int kFirstRecordFieldColumn = 14;
constexpr int kNameLength = 8;

struct Field {
  char tag;
  int32_t value;
};

// The symbol items of the linker's text form: the tag, the value, a name and, for "J", the word
// that says which section the value is relative to. "I" names a module, not an address.
struct SymbolItemRow {
  char tag;
  int nameLength;
  bool sectionWord;
  debug_info::SectionKind section;
};
constexpr SymbolItemRow kSymbolItems[] = {
    {'G', 6, false, debug_info::SectionKind::Program},
    {'H', 6, false, debug_info::SectionKind::Absolute},
    {'J', 6, true, debug_info::SectionKind::Data},
    {'I', 8, false, debug_info::SectionKind::Program},
};

const SymbolItemRow* SymbolItem(char tag) {
  for (const SymbolItemRow& row : kSymbolItems)
    if (row.tag == tag) return &row;
  return nullptr;
}

struct RecordItems {
  std::vector<Field> fields;
  std::vector<debug_info::SymbolRecord> symbols;
};

// Columns from 1; a record shorter than the columns asked for reads as blanks there.
std::string Columns(std::string_view record, int first, int count) {
  std::string text(static_cast<std::size_t>(count), ' ');
  for (int i = 0; i < count; ++i) {
    std::size_t index = static_cast<std::size_t>(first - 1 + i);
    if (index < record.size()) text[static_cast<std::size_t>(i)] = record[index];
  }
  return text;
}

// Four hexadecimal characters, upper case, blanks passed over (a blank field is 0).
std::optional<int32_t> ConvertHex(std::string_view text) {
  int32_t value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

std::string TrimmedName(const std::string& text) { return std::string(WithoutTrailingBlanks(text)); }

// All fields of a record are converted before any is acted on, so a record with one bad field
// changes nothing. A record without symbol items is read as fields of five columns up to
// `lastColumn`; a symbol item is taken whole, and after it the record's fields run to its end
// item "F" (the rest is padding and the identification columns).
bool ConvertFields(std::string_view record, int firstColumn, int lastColumn, RecordItems& items) {
  items.fields.clear();
  items.symbols.clear();
  bool symbolSeen = false;
  for (int column = firstColumn; column + kFieldWidth - 1 <= (symbolSeen ? kRecordEndColumn : lastColumn);) {
    std::string text = Columns(record, column, kFieldWidth);
    if (symbolSeen && text[0] == 'F') break;
    std::optional<int32_t> value = ConvertHex(std::string_view(text).substr(1));
    if (!value) return false;
    const SymbolItemRow* symbol = SymbolItem(text[0]);
    if (symbol == nullptr) {
      items.fields.push_back({text[0], *value});
      column += kFieldWidth;
      continue;
    }
    int nameColumn = column + kFieldWidth;
    if (symbol->sectionWord && !ConvertHex(Columns(record, nameColumn + symbol->nameLength, 4))) return false;
    if (symbol->tag != 'I') {
      items.symbols.push_back({TrimmedName(Columns(record, nameColumn, symbol->nameLength)),
                               debug_info::SymbolKind::Global, {symbol->section, {}},
                               static_cast<std::uint16_t>(*value), 0, 0});
    }
    column = nameColumn + symbol->nameLength + (symbol->sectionWord ? 4 : 0);
    symbolSeen = true;
  }
  return true;
}

LoadStep ActOnFields(Emulator& emu, const RecordItems& items, bool firstRecord) {
  AddLoadFileSymbols(emu.source, items.symbols);
  for (const Field& field : items.fields) {
    switch (field.tag) {
      case '9':
        emu.loadAddress = field.value & 0xFFFF;
        if (firstRecord) emu.machine.regs.pc = emu.loadAddress;
        break;
      case 'B':
        // Program memory ends at 4095; a word meant for beyond it has nowhere to go, and what
        // follows it would be just as lost, so the load ends here and says so.
        if (emu.loadAddress > kProgramLast) {
          Show(emu, "");
          ShowMessage(emu, SimulatorMessage::PastProgramMemory);
          return LoadStep::Stop;
        }
        emu.machine.program[static_cast<std::size_t>(emu.loadAddress)] =
            static_cast<int16_t>(field.value & 0xFFFF);
        ++emu.loadAddress;
        break;
      default:
        break;  // "7" checksums are taken on trust; every other tag means nothing here
    }
  }
  return LoadStep::Continue;
}

}  // namespace

LoadStep LoadFirstRecord(Emulator& emu, std::string_view record) {
  if (!ConvertHex(Columns(record, 2, 4))) return LoadStep::Stop;
  RecordItems fields;
  if (!ConvertFields(record, kFirstRecordFieldColumn, kFirstRecordLastColumn, fields)) return LoadStep::Stop;
  char tag = record.empty() ? ' ' : record.front();
  if (tag != '0' && tag != 'K')
    ShowMessage(emu, SimulatorMessage::WrongInitialTag, {std::string_view(&tag, 1)});
  if (ActOnFields(emu, fields, true) == LoadStep::Stop) return LoadStep::Stop;
  ShowMessage(emu, SimulatorMessage::LoadingProgram, {Columns(record, 6, kNameLength)});
  return LoadStep::Continue;
}

LoadStep LoadLaterRecord(Emulator& emu, std::string_view record) {
  RecordItems fields;
  if (!ConvertFields(record, 1, kLaterRecordLastColumn, fields)) return LoadStep::Stop;
  return ActOnFields(emu, fields, false);
}

void LoadText(Emulator& emu, std::string_view text) {
  std::string_view record;
  if (!NextLineOf(text, record)) return;
  if (LoadFirstRecord(emu, record) == LoadStep::Stop) return;
  while (NextLineOf(text, record))
    if (LoadLaterRecord(emu, record) == LoadStep::Stop) return;
}

void LoadCommand(Emulator& emu) {
  Show(emu, "");
  Show(emu, "ENTER A NEW OBJECT FILE");
  std::optional<std::string> answer = ReadFileName(emu);
  if (!answer) return;
  std::string_view name = *answer;

  TextReader reader;
  IoError error;
  // Only a file can be a load file: a device or a pipe could feed one endless line.
  bool loadable = !name.empty() && (IsNullDevice(name) || FileExists(name));
  if (!loadable || !OpenText(reader, name, error)) {
    Show(emu, "");
    ShowMessage(emu, SimulatorMessage::CannotOpenFile);
    return;
  }
  std::string_view record;
  if (!NextLine(reader, record)) {
    if (reader.failed) {
      Show(emu, "");
      ShowMessage(emu, SimulatorMessage::LoadFileUnreadable);
    }
    CloseText(reader);
    return;
  }
  if (LoadFirstRecord(emu, record) == LoadStep::Continue) {
    while (NextLine(reader, record))
      if (LoadLaterRecord(emu, record) == LoadStep::Stop) break;
  }
  CloseText(reader);
  CheckDebugInfo(emu, name);
}

}  // namespace quarn
