// L and LOAD: the load-address and data fields of a load file's tagged records put into program
// memory; the load stops quietly at the first record that is not of that form.
#include "simulator/loader.h"

#include <array>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/number_text.h"
#include "platform/textfile.h"
#include "simulator/dialogue.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

constexpr int kFieldWidth = 5;  // a tag character and four hexadecimal characters
constexpr int kFirstRecordFields = 11;
constexpr int kLaterRecordFields = 14;
constexpr int kFirstRecordFieldColumn = 14;
constexpr int kNameLength = 8;

struct Field {
  char tag;
  int32_t value;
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

// All fields of a record are converted before any is acted on, so a record with one bad field
// changes nothing.
template <std::size_t N>
bool ConvertFields(std::string_view record, int firstColumn, std::array<Field, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    std::string text = Columns(record, firstColumn + static_cast<int>(i) * kFieldWidth, kFieldWidth);
    std::optional<int32_t> value = ConvertHex(std::string_view(text).substr(1));
    if (!value) return false;
    fields[i] = {text[0], *value};
  }
  return true;
}

template <std::size_t N>
LoadStep ActOnFields(Emulator& emu, const std::array<Field, N>& fields, bool firstRecord) {
  for (const Field& field : fields) {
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
  std::array<Field, kFirstRecordFields> fields;
  if (!ConvertFields(record, kFirstRecordFieldColumn, fields)) return LoadStep::Stop;
  char tag = record.empty() ? ' ' : record.front();
  if (tag != '0' && tag != 'K')
    ShowMessage(emu, SimulatorMessage::WrongInitialTag, {std::string_view(&tag, 1)});
  if (ActOnFields(emu, fields, true) == LoadStep::Stop) return LoadStep::Stop;
  ShowMessage(emu, SimulatorMessage::LoadingProgram, {Columns(record, 6, kNameLength)});
  return LoadStep::Continue;
}

LoadStep LoadLaterRecord(Emulator& emu, std::string_view record) {
  std::array<Field, kLaterRecordFields> fields;
  if (!ConvertFields(record, 1, fields)) return LoadStep::Stop;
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
}

}  // namespace quarn
