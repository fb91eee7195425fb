// BDP, BPP, BDR, BDW, BDRW, BPR and BIAQ fill the breakpoint table; BER chooses the error
// conditions that stop a run; DB lists the table and RB takes an entry out of it. The engine reads
// the table as it stands whenever a run starts.
#include "simulator/breakpoints.h"

#include <array>
#include <string>

#include "simulator/dialogue.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

struct BreakKind {
  int32_t type;
  int32_t direction;
  std::string_view name;    // as DB and RB list the entry
  std::string_view screen;  // the line that opens the command's screen
};

constexpr BreakKind kDataPattern{kBreakDataPattern, kDirectionRead, "BDP", "BREAK ON DATA RAM R/W"};
constexpr BreakKind kProgramPattern{kBreakProgramPattern, kDirectionWrite, "BPP", "BREAK ON PROGRAM ROM READ"};
constexpr BreakKind kDataRead{kBreakDataRange, kDirectionRead, "BDR", "BREAK ON DATA RAM READ"};
constexpr BreakKind kDataWrite{kBreakDataRange, kDirectionWrite, "BDW", "BREAK ON DATA RAM WRITE"};
constexpr BreakKind kDataReadWrite{kBreakDataRange, kDirectionReadWrite, "BDRW", "BREAK ON DATA RAM READ AND WRITE"};
constexpr BreakKind kProgramRead{kBreakProgramRange, kBreakProgramRange, "BPR", "BREAK ON PROGRAM ROM READ"};
constexpr BreakKind kInstruction{kBreakInstruction, kBreakInstruction, "BIAQ", "BREAK ON INSTRUCTION ACQUISITION"};

constexpr std::array kKinds = {kDataPattern, kProgramPattern, kDataRead, kDataWrite,
                               kDataReadWrite, kProgramRead, kInstruction};

std::string_view KindName(const Breakpoint& entry) {
  for (const BreakKind& kind : kKinds)
    if (kind.type == entry.type && (kind.type != kBreakDataRange || kind.direction == entry.direction))
      return kind.name;
  return "";
}

const std::array<char, kPatternLength>& PatternText(const Breakpoint& entry) {
  return entry.type == kBreakProgramPattern ? entry.programPatternText : entry.dataPatternText;
}

// The entry's name, padded to the column where DB (or RB) shows what it watches for its kind, then
// that: a pattern, a range or an address.
std::string Describe(const Breakpoint& entry, std::size_t patternWidth, std::size_t rangeWidth,
                     std::size_t addressWidth) {
  std::string line(KindName(entry));
  switch (entry.type) {
    case kBreakDataPattern:
    case kBreakProgramPattern:
      line.resize(patternWidth, ' ');
      line += '<';
      // A slot never given a pattern holds no characters; it shows as blanks.
      for (char c : PatternText(entry)) line += c == '\0' ? ' ' : c;
      break;
    case kBreakInstruction:
      line.resize(addressWidth, ' ');
      line += '>';
      line += HexField(entry.a, 4);
      break;
    default:
      line.resize(rangeWidth, ' ');
      line += '>';
      line += HexField(entry.a, 4);
      line += " - >";
      line += HexField(entry.b, 4);
      break;
  }
  return line;
}

// A new entry at the end of the table, typed as the command says; null when the table is full.
Breakpoint* BeginEntry(Emulator& emu, const BreakKind& kind) {
  Breakpoints& breaks = emu.machine.breaks;
  if (breaks.count >= kBreakpointLimit) {
    ShowMessage(emu, SimulatorMessage::TooManyBreakpoints);
    return nullptr;
  }
  Breakpoint& entry = breaks.entries[static_cast<std::size_t>(breaks.count++)];
  entry.type = kind.type;
  entry.direction = kind.direction;
  Show(emu, "");
  Show(emu, kind.screen);
  return &entry;
}

void DropEntry(Emulator& emu) { emu.machine.breaks.count -= 1; }

// One address into `target`; false when the entry must be dropped. A blank line keeps what the slot
// held, which after RB can be the values of the entry that used it before.
bool ReadAddress(Emulator& emu, std::string_view prompt, int32_t& target) {
  Show(emu, prompt);
  ValueAnswer answer = ReadValue(emu, 4);
  if (answer.status == kValueInvalid || answer.status == kValueEnd) return false;
  if (answer.given) target = answer.value;
  return true;
}

void AddRange(Emulator& emu, const BreakKind& kind) {
  Breakpoint* entry = BeginEntry(emu, kind);
  if (entry == nullptr) return;
  if (!ReadAddress(emu, "ENTER THE BEGINNING ADDRESS (IN HEX)", entry->a) ||
      !ReadAddress(emu, "ENTER THE ENDING ADDRESS (IN HEX)", entry->b))
    DropEntry(emu);
}

void ShowPattern(Emulator& emu, const std::array<char, kPatternLength>& text) {
  Show(emu, "");
  Show(emu, "THE 16 BITS ENTERED ARE:  ");
  Show(emu, "15 14 13 12 11 10  9  8  7  6  5  4  3  2  1  0");
  Show(emu, "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --");
  std::string bits;
  for (char c : text) {
    bits += ' ';
    bits += c == '\0' ? ' ' : c;
    bits += ' ';
  }
  Show(emu, bits);
}

// The first character is bit 15. X leaves a bit out of the compare; a 1 asks for a one, and every
// other character (a blank, a 0, anything) for a zero.
void AddPattern(Emulator& emu, const BreakKind& kind) {
  Breakpoint* entry = BeginEntry(emu, kind);
  if (entry == nullptr) return;
  Show(emu, "ENTER BIT PATTERN OF 16 BITS (0,1,X)");
  Show(emu, "FIRST BIT IS MSB");
  std::optional<std::string> line = ReadAnswer(emu);
  if (!line) {
    DropEntry(emu);
    return;
  }
  std::array<char, kPatternLength>& text =
      kind.type == kBreakProgramPattern ? entry->programPatternText : entry->dataPatternText;
  std::string_view token = std::string_view(*line).substr(0, line->find(' '));
  if (token.size() > static_cast<std::size_t>(kPatternLength)) {
    ShowMessage(emu, SimulatorMessage::TooManyPatternCharacters);
    DropEntry(emu);
    return;
  }
  // A blank line keeps the pattern the slot held: on a fresh slot, no bit compared at all.
  if (!TrimmedName(*line).empty()) {
    int32_t pattern = 0;
    int32_t mask = 0;
    for (int position = 0; position < kPatternLength; ++position) {
      char c = position < static_cast<int>(token.size()) ? token[static_cast<std::size_t>(position)] : ' ';
      text[static_cast<std::size_t>(position)] = c;
      int32_t bit = 1 << (kPatternLength - 1 - position);
      if (c == 'X') continue;
      mask |= bit;
      if (c == '1') pattern |= bit;
    }
    entry->a = pattern;
    entry->b = mask;
  }
  ShowPattern(emu, text);
}

// The four lines of the error-condition table, the conditions in pairs.
void ShowErrorConditions(Emulator& emu) {
  int32_t mask = emu.machine.breaks.errorBreakMask;
  auto state = [mask](int condition) -> std::string_view {
    return (mask & (1 << (condition - 1))) != 0 ? "ON " : "OFF";
  };
  Show(emu, "");
  Show(emu, "            BREAK ON ERROR CONDITIONS");
  Show(emu, "            ----- -- ----- ----------");
  Show(emu, "");
  Show(emu, {"1) STACK OVERFLOW  = ", state(1), "     2) STACK UNDERFLOW = ", state(2)});
  Show(emu, {"3) AR OVERFLOW     = ", state(3), "     4) AR UNDERFLOW    = ", state(4)});
  Show(emu, {"5) MPY 8000 X 8000 = ", state(5), "     6) ACC OVERFLOW    = ", state(6)});
  Show(emu, {"7) PROGRAM MEMORY ADDRESS >1535      = ", state(7)});
  Show(emu, {"8) ATTEMPTED TBL WRITE INTO CHIP ROM = ", state(8)});
  Show(emu, "");
}

// A condition number is read from the first two columns, blanks left out; a blank pair is 0.
// A sign or any other character makes the line no number.
std::optional<int> ConditionNumber(std::string_view columns) {
  int number = 0;
  for (char c : columns) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

void DataPatternBreakCommand(Emulator& emu) { AddPattern(emu, kDataPattern); }
void ProgramPatternBreakCommand(Emulator& emu) { AddPattern(emu, kProgramPattern); }
void DataReadBreakCommand(Emulator& emu) { AddRange(emu, kDataRead); }
void DataWriteBreakCommand(Emulator& emu) { AddRange(emu, kDataWrite); }
void DataReadWriteBreakCommand(Emulator& emu) { AddRange(emu, kDataReadWrite); }
void ProgramReadBreakCommand(Emulator& emu) { AddRange(emu, kProgramRead); }

void InstructionBreakCommand(Emulator& emu) {
  Breakpoint* entry = BeginEntry(emu, kInstruction);
  if (entry == nullptr) return;
  if (!ReadAddress(emu, "ENTER THE ADDRESS (IN HEX)", entry->a)) {
    DropEntry(emu);
    return;
  }
  entry->b = entry->a;
}

void ErrorBreakCommand(Emulator& emu) {
  ShowErrorConditions(emu);
  for (;;) {
    Show(emu, "ENTER CONDITION # TO BE TOGGLED");
    std::optional<std::string> line = ReadAnswer(emu, kConsoleLineLength, false);
    if (!line) return;
    std::string columns = line->substr(0, 2);
    columns.resize(2, ' ');
    CopyToJournal(emu, columns);
    std::optional<int> condition = ConditionNumber(columns);
    if (!condition) {
      ShowMessage(emu, SimulatorMessage::InvalidInput);
    } else if (*condition == 0) {
      return;
    } else if (*condition > kErrorConditions) {
      ShowMessage(emu, SimulatorMessage::ConditionAbove8);
    } else {
      emu.machine.breaks.errorBreakMask ^= 1 << (*condition - 1);
    }
  }
}

void DisplayBreakpointsCommand(Emulator& emu) {
  const Breakpoints& breaks = emu.machine.breaks;
  Show(emu, "");
  Show(emu, "REF#    SET BY      ADDRESS            VALUE");
  Show(emu, "----    ------      -------            -----");
  for (int number = 1; number <= breaks.count; ++number)
    Show(emu, {DecimalField(number, 2), "      ",
               Describe(breaks.entries[static_cast<std::size_t>(number - 1)], 24, 8, 12)});
}

void RemoveBreakpointCommand(Emulator& emu) {
  Breakpoints& breaks = emu.machine.breaks;
  Show(emu, "");
  Show(emu, "ENTER A BREAKPOINT REFERENCE NUMBER");
  ValueAnswer answer = ReadValue(emu, 2, ValueForm::Count);
  if (!answer.given || answer.value == 0) return;
  if (answer.value > breaks.count) {
    ShowMessage(emu, SimulatorMessage::InvalidInput);
    return;
  }
  auto removed = static_cast<std::size_t>(answer.value - 1);
  Breakpoint& entry = breaks.entries[removed];
  std::string kind(KindName(entry));
  Show(emu, "");
  Show(emu, "BREAKPOINT DELETED");
  Show(emu, Describe(entry, kind.size() + 6, kind.size() + 6, kind.size() + 6));
  entry = Breakpoint{};
  entry.dataPatternText.fill(' ');
  entry.programPatternText.fill(' ');
  // The entries after it move up; the last slot keeps what it held until a new entry uses it.
  for (auto slot = removed; slot + 1 < static_cast<std::size_t>(breaks.count); ++slot)
    breaks.entries[slot] = breaks.entries[slot + 1];
  breaks.count -= 1;
}

}  // namespace quarn
