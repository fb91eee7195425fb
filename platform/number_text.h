// Numbers as the kit's outputs write them: fixed widths, upper-case hexadecimal digits, leading
// zeros. The Put forms write into a caller's buffer and allocate nothing, for the per-line paths.
#pragma once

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

// The value of a hexadecimal digit (upper case only), or -1.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` after as many blanks as make it `width` long; longer text is kept whole.
inline void AppendRightAligned(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace quarn
