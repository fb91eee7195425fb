// The conventions every screen and question shares: lines to the console, answers from the command
// input (the console or a command file), the hexadecimal display and the value input.
#include "simulator/dialogue.h"

#include <algorithm>
#include <cstdio>

#include "platform/number_text.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The next line of the open command file, cut to `limit` and shown after its question as the
// console shows a piped line; nullopt at the file's end or when it cannot be read.
std::optional<std::string> ReadCommandFileLine(Emulator& emu, std::size_t limit) {
  std::string_view line;
  if (!NextLine(emu.commandFile, line)) return std::nullopt;
  std::string text(line.substr(0, limit));
  WriteLine(emu.console, text);
  emu.lineOpen = false;
  return text;
}

// The command file has ended: it is closed, the console is the command input again, and the
// command that was reading is abandoned.
void EndCommandFile(Emulator& emu) {
  CloseText(emu.commandFile);
  emu.commandChain.clear();
  emu.commandAbandoned = true;
  Show(emu, "");
  ShowMessage(emu, SimulatorMessage::CommandFileComplete);
}

}  // namespace

// A run leaves the terminal watching for a key between engine calls; whatever is shown may be
// answered at once, so the terminal is given back before the first line of it.
void Show(Emulator& emu, std::string_view line) {
  EndKeyWatch(emu.keys);
  if (emu.lineOpen) WriteText(emu.console, "\n");
  WriteText(emu.console, line);
  emu.lineOpen = true;
}

void Show(Emulator& emu, std::initializer_list<std::string_view> pieces) {
  EndKeyWatch(emu.keys);
  if (emu.lineOpen) WriteText(emu.console, "\n");
  for (std::string_view piece : pieces) WriteText(emu.console, piece);
  emu.lineOpen = true;
}

void FinishLine(Emulator& emu) {
  if (emu.lineOpen) WriteText(emu.console, "\n");
  emu.lineOpen = false;
  std::fflush(emu.console.out);
}

std::optional<std::string> ReadAnswer(Emulator& emu, std::size_t limit, bool journalled) {
  if (emu.commandFile.stream == nullptr && ReadWouldWait(emu.console.in))
    CatchUpReportFiles(emu.reports, emu.source);
  std::optional<std::string> line =
      emu.commandFile.stream != nullptr ? ReadCommandFileLine(emu, limit) : ReadLine(emu.console, limit);
  if (!line) {
    // Nothing was typed, so nothing ended the question's line. A command file that ended hands
    // the input back to the console; the console's own end ends the session.
    if (emu.commandFile.stream != nullptr) EndCommandFile(emu);
    else emu.inputEnded = true;
    return std::nullopt;
  }
  // A terminal echoes the typed line and its end, and so does the console for piped input; with
  // a terminal typing into a file nobody does, so the line is ended here.
  if (emu.lineOpen && emu.console.inputIsTerminal && !emu.console.outputIsTerminal)
    WriteText(emu.console, "\n");
  emu.lineOpen = false;
  if (journalled) CopyToJournal(emu, *line);
  return line;
}

std::optional<std::string> ReadFileName(Emulator& emu, bool journalled) {
  // Read past the limit, so that a name too long is seen as one and not taken in part.
  constexpr std::size_t kReadForName = 4 * kConsoleLineLength;
  std::optional<std::string> answer = ReadAnswer(emu, kReadForName, journalled);
  if (!answer) return std::nullopt;
  std::string name(TrimmedName(*answer));
  if (name.size() <= kConsoleLineLength) return name;
  Show(emu, "");
  ShowMessage(emu, SimulatorMessage::FileNameTooLong, {std::to_string(kConsoleLineLength)});
  return std::nullopt;
}

bool Abandoned(const Emulator& emu) { return emu.inputEnded || emu.commandAbandoned; }

void CopyToJournal(Emulator& emu, std::string_view line) {
  if (emu.journal.stream == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), emu.journal.stream);
  std::fputc('\n', emu.journal.stream);
  // Out of the buffer at once: a signal can take the file as it stands, but no buffer with it.
  std::fflush(emu.journal.stream);
}

std::string_view TrimmedName(std::string_view line) {
  std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

namespace {

// The last `width` characters of the eight-digit image, written at `at`.
char* PutHex(char* at, int32_t value, int width) {
  width = std::clamp(width, 1, 8);
  char image[8];
  auto bits = static_cast<uint32_t>(value);
  for (int i = 7; i >= 0; --i) {
    image[i] = bits == 0 && i < 7 ? ' ' : "0123456789ABCDEF"[bits & 0xF];
    bits >>= 4;
  }
  return std::copy(image + 8 - width, image + 8, at);
}

// At most 20 digits and a sign; blanks before them up to `width`.
char* PutDecimal(char* at, int64_t value, int width) {
  char digits[24];
  int count = 0;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[count++] = '-';
  for (int i = count; i < width; ++i) *at++ = ' ';
  while (count > 0) *at++ = digits[--count];
  return at;
}

constexpr std::size_t kFieldRoom = 24;  // the widest field PutHex or PutDecimal writes

}  // namespace

std::string HexField(int32_t value, int width) {
  char text[8];
  return std::string(text, PutHex(text, value, width));
}

std::string DecimalField(int64_t value, int width) {
  char text[kFieldRoom + 64];
  return std::string(text, PutDecimal(text, value, std::min(width, 64)));
}

FieldLine& FieldLine::Text(std::string_view text) {
  std::size_t room = sizeof text_ - size_;
  std::size_t count = std::min(room, text.size());
  std::copy_n(text.data(), count, text_ + size_);
  size_ += count;
  return *this;
}

FieldLine& FieldLine::Blanks(int count) {
  std::size_t room = sizeof text_ - size_;
  std::size_t blanks = std::min(room, static_cast<std::size_t>(std::max(count, 0)));
  std::fill_n(text_ + size_, blanks, ' ');
  size_ += blanks;
  return *this;
}

FieldLine& FieldLine::Hex(int32_t value, int width) {
  if (sizeof text_ - size_ >= kFieldRoom) size_ = static_cast<std::size_t>(PutHex(text_ + size_, value, width) - text_);
  return *this;
}

FieldLine& FieldLine::Decimal(int64_t value, int width) {
  if (sizeof text_ - size_ >= kFieldRoom + static_cast<std::size_t>(std::max(width, 0)))
    size_ = static_cast<std::size_t>(PutDecimal(text_ + size_, value, width) - text_);
  return *this;
}

ValueAnswer ClassifyValue(std::string_view line, int width, ValueForm form) {
  ValueAnswer answer;
  if (IsBlankText(line)) return answer;
  std::string_view exact = WithoutTrailingBlanks(line);
  if (exact == "-") return {kValueMinus, false, 0};
  if (exact == "+") return {kValuePlus, false, 0};
  if (exact == "Q" || exact == "QUIT") return {kValueQuit, false, 0};

  bool atSign = line.front() == '@';
  if (atSign) line.remove_prefix(1);
  std::string_view token = line.substr(0, line.find(' '));
  int limit = form == ValueForm::Count ? std::min(width, 6) : std::min(width, 8);
  if (static_cast<int>(token.size()) > limit) return {kValueInvalid, false, 0};
  uint32_t value = 0;
  for (char c : token) {
    int digit = HexDigitValue(c);
    if (digit < 0) return {kValueInvalid, false, 0};
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  // A full-width 4-digit word with its top bit set is a negative word; 8 digits are already the
  // 32-bit two's complement.
  int32_t signedValue = static_cast<int32_t>(value);
  if (width == 4 && token.size() == 4 && HexDigitValue(token.front()) >= 8)
    signedValue = static_cast<int32_t>(value) - 0x10000;
  answer.given = true;
  answer.value = signedValue;
  if (form == ValueForm::Count && signedValue == 0) answer.status = kValueZeroCount;
  else if (atSign) answer.status = kValueAt;
  return answer;
}

ValueAnswer ReadValue(Emulator& emu, int width, ValueForm form) {
  std::optional<std::string> line = ReadAnswer(emu);
  if (!line) return {kValueEnd, false, 0};
  // With debug information a hexadecimal answer may name a symbol instead: "=LOOP".
  if (form == ValueForm::Hexadecimal && HasNames(emu.source))
    if (std::optional<std::string> named = NameReplaced(emu.source, *line)) line = named;
  ValueAnswer answer = ClassifyValue(*line, width, form);
  if (answer.status == kValueInvalid) ShowMessage(emu, SimulatorMessage::InvalidValue);
  return answer;
}

int ReadValueInto(Emulator& emu, int32_t& target, int width, ValueForm form) {
  ValueAnswer answer = ReadValue(emu, width, form);
  if (answer.given) target = answer.value;
  return answer.status;
}

}  // namespace quarn
