// Debug information on the screen: where a stop stands, the source around it, and the warnings
// that the information is not that of the program in memory.
#include "simulator/source_display.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/number_text.h"
#include "simulator/dialogue.h"
#include "simulator/messages.h"
#include "simulator/status.h"

namespace quarn {
namespace {

constexpr int kLinesAround = 4;

// One line of one module. File and line both count from 1, so a file of 0 means no file. The
// module pointer leads into the view's debug information and must not outlive a change to it.
struct SourceLine {
  const debug_info::Module* module = nullptr;
  int file = 0;
  int line = 0;
};

// Where a name was defined; a name the modules do not place (a load file's symbol) stands at the
// line that made the word at its value. Names are held in upper case.
std::optional<SourceLine> DefinitionLine(const SourceView& view, std::string_view typed, std::uint16_t value) {
  std::string name(typed);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The first record that has a file and is not a Ref wins, in module order, so a mere reference
  // is not taken for the definition.
  for (const debug_info::Module& module : view.info.modules)
    for (const debug_info::SymbolRecord& symbol : module.symbols)
      if (symbol.name == name && symbol.file > 0 && symbol.kind != debug_info::SymbolKind::Ref)
        return SourceLine{&module, symbol.file, symbol.line};
  // Here the value is taken as an address, so a symbol whose value is not the address of a known
  // word ends with no line.
  if (const debug_info::WordPlace* word = debug_info::WordAt(view.lookup, value))
    return SourceLine{word->module, word->word->file, word->word->line};
  return std::nullopt;
}

void ShowLinesAround(Emulator& emu, const SourceLine& at) {
  const debug_info::SourceFile& file = at.module->files[at.file - 1];
  Show(emu, "");
  Show(emu, file.name);
  int last = std::min(at.line + kLinesAround, static_cast<int>(file.lines.size()));
  for (int line = std::max(1, at.line - kLinesAround); line <= last; ++line)
    Show(emu, {line == at.line ? " >" : "  ", DecimalField(line, 5), " ", file.lines[line - 1]});
}

}  // namespace

void OpenDebugInfo(Emulator& emu, std::string_view fileName) {
  std::string problem;
  // After a failed read fromFile is not set, so AddLoadFileSymbols still takes the names of the
  // load files.
  if (!ReadSourceView(emu.source, fileName, problem)) ShowMessage(emu, SimulatorMessage::DebugInfoNotRead, {problem});
}

void ShowStopStatus(Emulator& emu) {
  ShowStatus(emu);
  if (!HasNames(emu.source)) return;
  // ShowStatus has just trimmed this address to 12 bits, so the cast to 16 bits loses nothing.
  auto address = static_cast<std::uint16_t>(emu.machine.control.instructionAddress);
  Show(emu, {"  AT ", PlaceText(emu.source, address)});
}

void CheckDebugInfo(Emulator& emu, std::string_view loadFile) {
  const SourceView& view = emu.source;
  if (!view.fromFile) return;
  std::optional<std::int64_t> loaded = FileModificationTime(loadFile);
  std::optional<std::int64_t> written = FileModificationTime(view.fileName);
  // The times count only when both can be had, and equal times are not older. The return below
  // keeps it to one warning, without comparing memory.
  if (loaded && written && *loaded > *written) {
    ShowMessage(emu, SimulatorMessage::DebugInfoOlder, {view.fileName});
    return;
  }
  if (std::optional<std::uint16_t> address = FirstDifferingWord(view, emu.machine.program.data(), kProgramWords))
    ShowMessage(emu, SimulatorMessage::DebugInfoDiffers, {view.fileName, ">" + HexText(*address, 4)});
}

void SourceCommand(Emulator& emu) {
  const SourceView& view = emu.source;
  std::string_view name = TrimmedName(emu.commandOperand);
  std::optional<SourceLine> at;
  // The same 12-bit trim as in ShowStatus, made on a copy so that the command leaves the machine
  // unchanged.
  std::uint16_t address = static_cast<std::uint16_t>(emu.machine.control.instructionAddress & 0xFFF);
  if (!name.empty()) {
    std::optional<std::uint16_t> value = debug_info::SymbolValue(view.info, name);
    if (!value) {
      Show(emu, "");
      ShowMessage(emu, SimulatorMessage::UnknownName, {name});
      return;
    }
    // Kept for the message below too: a name may have a value and still no source line, and the
    // message then gives that value.
    address = *value;
    at = DefinitionLine(view, name, address);
  } else if (const debug_info::WordPlace* word = debug_info::WordAt(view.lookup, address)) {
    at = SourceLine{word->module, word->word->file, word->word->line};
  }
  if (!at) {
    Show(emu, "");
    ShowMessage(emu, SimulatorMessage::NoSourceLine, {">" + HexText(address, 4)});
    return;
  }
  ShowLinesAround(emu, *at);
}

}  // namespace quarn
