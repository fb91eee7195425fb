// The readers show the text cursor only while a line is being typed.
#include "workbench/hex_entry.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "pc/keys.h"
#include "platform/number_text.h"
#include "workbench/frame.h"

namespace quarn {
namespace {

// Digits lets 4999 itself through, so RealText tests again with >=; 4998 is the largest exponent
// accepted.
constexpr int kExponentLimit = 4999;

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

// Only spaces count, not tabs; for a text of nothing but blanks the result is its length, which
// leaves the callers no digits to find.
size_t SkipBlanks(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// The digits of a number in a base, up to a limit; nothing when there are none or too many.
std::optional<uint64_t> Digits(std::string_view digits, int base, uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char character : digits) {
    const int digit = base == 16 ? HexDigitValueAnyCase(character) : (IsDigit(character) ? character - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Testing after each digit keeps value within the limit, and as no caller's limit exceeds 32
    // bits, the next multiplication by 16 cannot overflow 64.
    if (value > limit) return std::nullopt;
  }
  return value;
}

// The shape of every reader of a number: the hidden status and the default offered only while
// no invalid entry came before.
template <typename Value, typename Convert>
Value ReadNumber(Desk& desk, Value fallback, Convert convert) {
  ShowCursor(desk);
  bool invalidBefore = false;
  for (;;) {
    const std::string line = ReadLine(desk);
    // Input that ends in mid-line drops what was typed and gives the fallback, so a caller that
    // must tell this from an answer asks InputEnded, as SaveMemory does.
    if (InputEnded(desk)) break;
    if (line.empty()) {
      if (!invalidBefore) break;
      continue;
    }
    // The test is on the optional, not on the number, so a typed 0 is a valid answer.
    if (const auto value = convert(line)) {
      HideCursor(desk);
      return *value;
    }
    invalidBefore = true;
  }
  HideCursor(desk);
  return fallback;
}

}  // namespace

std::string HexWord(uint16_t w) { return HexText(w, 4); }

void WriteHexWord(Desk& desk, uint16_t w) { Write(desk, HexWord(w)); }

std::optional<int32_t> IntegerText(std::string_view text) {
  size_t at = SkipBlanks(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const bool hex = at < text.size() && text[at] == '$';
  if (hex) ++at;
  // The negative range is one larger: "-2147483648" passes, "2147483648" does not. "-$10" gives
  // -16.
  const uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  const auto magnitude = Digits(text.substr(at), hex ? 16 : 10, limit);
  if (!magnitude) return std::nullopt;
  // Negated in 64 bits, because 0x80000000 has no positive counterpart in int32_t.
  const int64_t value = negative ? -static_cast<int64_t>(*magnitude) : static_cast<int64_t>(*magnitude);
  return static_cast<int32_t>(value);
}

std::optional<uint32_t> HexText(std::string_view text) {
  const auto value = Digits(text, 16, 0xFFFFFFFFu);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// The shape is checked by hand because strtold alone would also take "inf", "nan" or hex and
// ignore trailing text. Digits are needed on both sides of a point, so ".5" and "5." are refused.
std::optional<Real> RealText(std::string_view text) {
  const size_t start = SkipBlanks(text);
  size_t at = start;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const size_t integerStart = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == integerStart) return std::nullopt;
  if (at < text.size() && text[at] == '.') {
    const size_t fractionStart = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    if (at == fractionStart) return std::nullopt;
  }
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const size_t exponentStart = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    if (at == exponentStart) return std::nullopt;
    const auto exponent = Digits(text.substr(exponentStart, at - exponentStart), 10, kExponentLimit);
    if (!exponent || *exponent >= kExponentLimit) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // strtold needs a terminating null, which a string_view does not promise.
  const std::string number(text.substr(start));
  const Real value = std::strtold(number.c_str(), nullptr);
  // A well-formed number too large for Real becomes infinity and is refused here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string ReadLine(Desk& desk) {
  std::string line;
  for (;;) {
    const int key = ReadKey(desk);
    if (key == kEndOfInput || key == kKeyEnter) break;
    if (key == 0) {
      ReadKey(desk);  // an extended key has no place in a typed line
      continue;
    }
    if (key == kKeyBackspace) {
      // With nothing typed, Backspace must not erase the prompt, nor the first key that EditAnswer
      // echoes before calling here.
      if (!line.empty()) {
        line.pop_back();
        EraseBack(desk.screen);
      }
      continue;
    }
    // Control keys, Esc among them, and characters beyond the limit are dropped without echo, so
    // the screen matches the line.
    if (key < ' ' || line.size() >= kTypedLineLimit) continue;
    line += static_cast<char>(key);
    WriteCharacter(desk.screen, static_cast<uint8_t>(key));
  }
  NewLine(desk.screen);
  return line;
}

int16_t ReadInteger(Desk& desk, int16_t fallback) {
  return ReadNumber(desk, fallback, [](std::string_view line) -> std::optional<int16_t> {
    const auto value = IntegerText(line);
    if (!value) return std::nullopt;
    // Only the low 16 bits are kept: 40000 is accepted and becomes -25536.
    return static_cast<int16_t>(static_cast<uint32_t>(*value) & 0xFFFF);
  });
}

uint16_t ReadHexWord(Desk& desk, uint16_t fallback) {
  return ReadNumber(desk, fallback, [](std::string_view line) -> std::optional<uint16_t> {
    const auto value = HexText(line);
    if (!value) return std::nullopt;
    // Longer entries lose their upper digits: "12345" gives 2345.
    return static_cast<uint16_t>(*value & 0xFFFF);
  });
}

Real ReadReal(Desk& desk, Real fallback) {
  return ReadNumber(desk, fallback, [](std::string_view line) { return RealText(line); });
}

// Any text is valid, so there is no retry; unlike the number readers, it returns a line cut short
// by the end of input.
std::string ReadText(Desk& desk, std::string_view fallback) {
  ShowCursor(desk);
  std::string line = ReadLine(desk);
  HideCursor(desk);
  return line.empty() ? std::string(fallback) : line;
}

}  // namespace quarn
