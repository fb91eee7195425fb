// Numbers as the kit's outputs write them: fixed widths, upper-case hexadecimal digits, leading
// zeros. The Put forms write into a caller's buffer and allocate nothing, for the per-line paths.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The low `digits` hexadecimal digits of `value` at `out`; returns the end.
inline char* PutHex(char* out, unsigned value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out++ = kHexDigits[(value >> shift) & 15];
  return out;
}

// `value` modulo 10 to the `digits`, with leading zeros, at `out`; returns the end.
inline char* PutDecimal(char* out, unsigned value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out + digits;
}

inline void AppendHex(std::string& out, unsigned value, int digits) {
  char text[8];
  out.append(text, PutHex(text, value, digits));
}

inline void AppendDecimal(std::string& out, unsigned value, int digits) {
  char text[10];
  out.append(text, PutDecimal(text, value, digits));
}

inline std::string HexText(unsigned value, int digits) {
  std::string text;
  AppendHex(text, value, digits);
  return text;
}

// The value of a hexadecimal digit (upper case only, as the kit's files and dialogues write
// them), or -1.
inline constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The same for text that may come in either case, where "ff" is as good as "FF": what a person
// types into the workbench, the percent escapes of a URI.
inline constexpr int HexDigitValueAnyCase(char c) {
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return HexDigitValue(c);
}

// A digit taken on trust, never a failure: any character gives some value from 0 to 15, the value
// its code would have as an upper-case digit. For readers that must go on over damaged text.
inline constexpr int UncheckedHexDigitValue(char c) {
  const int code = static_cast<unsigned char>(c);
  return (code <= '9' ? code - '0' : code - 'A' + 10) & 0xF;
}

// A blank-padded field (a name, an identifier, a source line of fixed width) without its padding.
inline constexpr std::string_view WithoutTrailingBlanks(std::string_view field) {
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// `text` after as many blanks as make it `width` long; longer text is kept whole.
inline void AppendRightAligned(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

// A real number as the workbench's panels and timings write it: a blank or "-", one digit, a full
// stop, `decimals` digits, "E", the exponent's sign and four exponent digits; 0 is " 0.000E+0000"
// for three decimals.
inline std::string ExponentText(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*E", decimals, std::fabs(value));
  // text is d.dddE+xx: the mantissa up to "E", then the exponent with its sign
  const std::string mantissa = text;
  const std::size_t e = mantissa.find('E');
  const int exponent = std::atoi(mantissa.c_str() + e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return (value < 0 ? "-" : " ") + mantissa.substr(0, e) + tail;
}

}  // namespace quarn
