// The conventions every screen and question of quarnemu shares: how lines reach the console, how an
// answer is read from the command input, the hexadecimal display of values, and the value input
// with its statuses.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "simulator/emulator.h"

namespace quarn {

// A line of the screen. Its line end is written only when the next line starts, so the answer to
// the last line before a question is typed on that line, as on the original console.
void Show(Emulator& emu, std::string_view line);
// A line shown from its pieces, in order.
void Show(Emulator& emu, std::initializer_list<std::string_view> pieces);
// Ends the line still open, if any: before the session ends, and before a long run.
void FinishLine(Emulator& emu);

// One line of up to `limit` characters from the command input, copied to the journal when it is
// open and `journalled` is set. At the end of a command file the console takes over again and the
// command that was reading is abandoned; at the end of the console's input the session ends.
std::optional<std::string> ReadAnswer(Emulator& emu, std::size_t limit = kConsoleLineLength,
                                      bool journalled = true);

// A file name typed at a question, without the blanks around it. A name longer than a line of the
// console is refused on the screen (nullopt), never cut: cut, two long names could be one file.
std::optional<std::string> ReadFileName(Emulator& emu, bool journalled = true);

// The last read met the end of the command input: the command under way goes back to the prompt.
bool Abandoned(const Emulator& emu);

// Copies one line into the journal, when one is open.
void CopyToJournal(Emulator& emu, std::string_view line);

// A file name as typed, without the blanks around it.
std::string_view TrimmedName(std::string_view line);

// A value as 8 hexadecimal digits of its 32-bit two's complement, leading zeros blank (a lone 0
// for zero), of which the last `width` characters are kept.
std::string HexField(int32_t value, int width);
// A value in decimal, right-aligned in `width` characters (a longer number takes what it needs).
std::string DecimalField(int64_t value, int width);

// A screen line put together field by field in a buffer of its own, for the screens that are
// shown again and again (the status display, the memory blocks): no formatting call and no string
// per field. Text past the buffer is dropped; no such line is that long.
class FieldLine {
 public:
  FieldLine& Text(std::string_view text);
  FieldLine& Blanks(int count);
  FieldLine& Hex(int32_t value, int width);
  FieldLine& Decimal(int64_t value, int width);
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[160];
  std::size_t size_ = 0;
};

// The statuses of the value input.
inline constexpr int kValueOk = 0;        // a value, or a blank line (then `given` is false)
inline constexpr int kValueInvalid = 1;
inline constexpr int kValueMinus = 2;
inline constexpr int kValuePlus = 3;
inline constexpr int kValueQuit = 4;
inline constexpr int kValueAt = 5;        // the value followed an at sign
inline constexpr int kValueZeroCount = 6; // count form: the value was 0
inline constexpr int kValueEnd = 7;       // the command input has ended

enum class ValueForm { Hexadecimal, Count };

struct ValueAnswer {
  int status = kValueOk;
  bool given = false;  // a value was typed: the target takes `value`
  int32_t value = 0;
};

// The classification of one typed line, without any output.
ValueAnswer ClassifyValue(std::string_view line, int width, ValueForm form);

// Reads a line and classifies it; an invalid one is reported on the console.
ValueAnswer ReadValue(Emulator& emu, int width, ValueForm form = ValueForm::Hexadecimal);

// Reads a value into `target` when one was given; the status says what else was typed.
int ReadValueInto(Emulator& emu, int32_t& target, int width, ValueForm form = ValueForm::Hexadecimal);

}  // namespace quarn
