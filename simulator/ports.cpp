// SI, SO, RSI and LF, and the port side of IN and OUT: one value per line, four hexadecimal digits,
// an input file read round and round.
#include "simulator/ports.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/number_text.h"
#include "simulator/dialogue.h"
#include "simulator/journal.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

// Port values are written a buffer at a time, not a system call per OUT.
constexpr std::size_t kOutputBuffer = 1 << 16;
constexpr std::size_t kListedNameLength = 40;

// A port typed at SI, SO or RSI. The one hexadecimal digit can name 8 to 15, which are no ports.
// Q, QUIT and "-" leave the command; at RSI every refusal does.
std::optional<int> ReadPortNumber(Emulator& emu, std::string_view prompt, bool askAgain) {
  Show(emu, "");
  for (;;) {
    Show(emu, prompt);
    ValueAnswer answer = ReadValue(emu, 1, ValueForm::Count);
    if (answer.given && answer.value >= 0 && answer.value < kPorts) return answer.value;
    if (answer.status == kValueEnd || answer.status == kValueQuit || answer.status == kValueMinus)
      return std::nullopt;
    if (answer.given) ShowMessage(emu, SimulatorMessage::InvalidValue);
    if (!askAgain) return std::nullopt;
  }
}

// The first four characters of a line as a word: blanks left out, upper-case digits only, and a
// four-digit value from 8000 up negative.
std::optional<int32_t> PortWord(std::string_view line) {
  int32_t value = 0;
  for (char c : line.substr(0, 4)) {
    if (c == ' ') continue;
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return value > 0x7FFF ? value - 0x10000 : value;
}

// The values so far take the old file's place; the values that follow go on into the same file.
void CommitOpenOutput(Emulator& emu, OutputPort& output) {
  IoError error;
  if (output.file.stream == nullptr || CommitAndGoOn(output.file, error)) return;
  ReportNotWritten(emu, "PORT FILE", error);
  AbandonOutput(output.file);
  output.failed = true;
}

// Only a file can be an input port's: a device or a pipe could give lines without end.
// A name that names no file leaves the channel as it was. The file may be one an output port
// writes: it must hold what was written so far.
bool OpenInputPort(Emulator& emu, InputPort& port) {
  for (OutputPort& output : emu.outputPorts) CommitOpenOutput(emu, output);
  std::string_view name = port.name;
  if (name.empty() || !(IsNullDevice(name) || FileExists(name))) return false;
  IoError error;
  CloseText(port.reader);
  port.open = OpenText(port.reader, name, error);
  return port.open;
}

// One half of LF: the header, its underline and a line per port with the start of its file's name.
template <typename Port>
void ListPorts(Emulator& emu, std::string_view header, std::string_view underline,
               const std::array<Port, kPorts>& ports) {
  Show(emu, header);
  Show(emu, underline);
  for (int port = 0; port < kPorts; ++port) {
    std::string_view name = ports[static_cast<std::size_t>(port)].name;
    Show(emu, {"    ", std::to_string(port), "                 ",
               name.empty() ? "NONE" : name.substr(0, kListedNameLength)});
  }
}

}  // namespace

void SelectInputCommand(Emulator& emu) {
  std::optional<int> port = ReadPortNumber(emu, "ENTER THE INPUT PORT (0,...,7)", true);
  if (!port) return;
  Show(emu, "ENTER FILE NAME FOR INPUT");
  std::optional<std::string> name = ReadFileName(emu);
  if (!name) return;
  // An open file goes on being read until RSI opens the new name.
  InputPort& input = emu.inputPorts[static_cast<std::size_t>(*port)];
  input.name = *name;
  input.assigned = true;
}

void SelectOutputCommand(Emulator& emu) {
  std::optional<int> port = ReadPortNumber(emu, "ENTER THE OUTPUT PORT (0,...,7)", true);
  if (!port) return;
  Show(emu, "ENTER FILE NAME FOR OUTPUT");
  std::optional<std::string> answer = ReadFileName(emu);
  if (!answer) return;
  std::string name = *answer;
  // The file is made now, so a name that cannot be written is refused here and not at every OUT;
  // what it holds is replaced by the first OUT. The system reads a name only up to a NUL, so such
  // a name would make and later replace another file.
  bool nameable = !name.empty() && name.find('\0') == std::string::npos;
  std::FILE* made = nameable ? std::fopen(CreationPath(name).c_str(), "ab") : nullptr;
  if (made == nullptr) {
    Show(emu, "");
    ShowMessage(emu, SimulatorMessage::CannotOpenFile);
    return;
  }
  std::fclose(made);
  // An open file keeps receiving the values; the new name is only listed, and the old name shows
  // what the port wrote to it so far.
  OutputPort& output = emu.outputPorts[static_cast<std::size_t>(*port)];
  CommitOpenOutput(emu, output);
  output.name = name;
  output.assigned = true;
  output.failed = false;
}

void ResetInputCommand(Emulator& emu) {
  std::optional<int> port = ReadPortNumber(emu, "ENTER THE INPUT PORT (0,...,7)", false);
  if (!port) return;
  InputPort& input = emu.inputPorts[static_cast<std::size_t>(*port)];
  if (!OpenInputPort(emu, input)) {
    Show(emu, "");
    ShowMessage(emu, SimulatorMessage::CannotOpenFile);
    return;
  }
  Show(emu, {"INPUT PORT FILE  # ", std::to_string(*port), " HAS BEEN RESET "});
}

void ListPortFilesCommand(Emulator& emu) {
  Show(emu, "");
  ListPorts(emu, "INPUT PORT #          FILE NAME", "_____ ____ _          ____ ____", emu.inputPorts);
  Show(emu, "");
  ListPorts(emu, "OUTPUT PORT #         FILE NAME", "______ ____ _         ____ ____", emu.outputPorts);
}

bool ReadInputPort(Emulator& emu, int port) {
  InputPort& input = emu.inputPorts[static_cast<std::size_t>(port)];
  emu.machine.regs.portValue = 0;
  std::string number = std::to_string(port);
  if (!input.open && !OpenInputPort(emu, input)) {
    Show(emu, "");
    Show(emu, {" * * *   ERROR OPENING \"IN PORT\" FILE #", DecimalField(port, 2), " * * *"});
    return false;
  }
  // The end of the file starts it again once; a file that then still gives no line has no data.
  for (bool rewound = false;; rewound = true) {
    std::string_view line;
    if (NextLine(input.reader, line)) {
      std::optional<int32_t> word = PortWord(line);
      if (!word) break;
      emu.machine.regs.portValue = *word;
      return true;
    }
    if (input.reader.failed) break;
    if (rewound) {
      ShowMessage(emu, SimulatorMessage::NoPortData, {number});
      return false;
    }
    if (!RewindText(input.reader)) break;
  }
  ShowMessage(emu, SimulatorMessage::InvalidInput);
  return false;
}

void WriteOutputPort(Emulator& emu, int port) {
  OutputPort& output = emu.outputPorts[static_cast<std::size_t>(port)];
  if (output.file.stream == nullptr && !output.failed) {
    IoError error;
    output.failed = !CreateOutput(output.file, output.name, error);
    if (output.failed) {
      ReportNotWritten(emu, "PORT FILE", error);
      return;
    }
    std::setvbuf(output.file.stream, nullptr, _IOFBF, kOutputBuffer);
  }
  if (output.file.stream == nullptr) return;
  char line[8];
  std::snprintf(line, sizeof line, "%04X\n", static_cast<unsigned>(emu.machine.regs.portValue) & 0xFFFFu);
  WriteOutput(output.file, std::string_view(line, 5));
}

void FlushOutputPorts(Emulator& emu) {
  for (OutputPort& output : emu.outputPorts)
    if (output.file.stream != nullptr) FlushOutput(output.file);
}

void ClosePorts(Emulator& emu) {
  for (InputPort& input : emu.inputPorts) {
    CloseText(input.reader);
    input.open = false;
  }
  for (OutputPort& output : emu.outputPorts) CommitRecord(emu, output.file, "PORT FILE");
}

}  // namespace quarn
