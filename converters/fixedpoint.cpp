#include "converters/fixedpoint.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quarn {
namespace {

constexpr int kExponentLimit = 4999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

}  // namespace

// sample   = blank* [sign] digit+ ["." digit+] [("E" | "e") [sign] digit+]
// and nothing after it, not even a blank.
double ParseSample(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  std::size_t start = at;
  if (at < line.size() && (line[at] == '+' || line[at] == '-')) ++at;
  std::size_t digits = SkipDigits(line, at);
  if (digits == at) return 0;
  at = digits;
  if (at < line.size() && line[at] == '.') {
    std::size_t fraction = SkipDigits(line, at + 1);
    if (fraction == at + 1) return 0;
    at = fraction;
  }
  if (at < line.size() && (line[at] == 'E' || line[at] == 'e')) {
    ++at;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) ++at;
    std::size_t exponentDigits = SkipDigits(line, at);
    if (exponentDigits == at) return 0;
    long magnitude = 0;
    for (std::size_t i = at; i < exponentDigits && magnitude < kExponentLimit; ++i)
      magnitude = magnitude * 10 + (line[i] - '0');
    if (magnitude >= kExponentLimit) return 0;
    at = exponentDigits;
  }
  if (at != line.size()) return 0;
  // The syntax is checked; strtod gives the nearest double, which holds more than 39 fraction bits.
  std::string number(line.substr(start));
  return std::strtod(number.c_str(), nullptr);
}

std::uint16_t SampleToWord(double value) {
  int sign = 1;
  if (value < 0) {
    sign = -1;
    value = -value;
  }
  std::uint16_t word = 0;
  double q = 0.5;
  for (int bit = 14; bit >= 0; --bit) {
    if (q <= value) {
      word |= static_cast<std::uint16_t>(1u << bit);
      value -= q;
    }
    q *= 0.5;
  }
  return sign < 0 ? static_cast<std::uint16_t>(-word) : word;
}

double WordToSample(std::uint16_t word) {
  double sign = 1.0;
  if (word & 0x8000) {
    sign = -1.0;
    word = static_cast<std::uint16_t>(-word);  // 0x8000 stays 0x8000
  }
  double value = 0;
  double q = 0.5;
  for (int bit = 14; bit >= 0; --bit) {
    if (word & (1u << bit)) value += q;
    q *= 0.5;
  }
  return value * sign;
}

std::string FormatSample(double value) {
  char digits[32];
  // Every k/32768 has at most 15 significant digits, so 14 after the point are exact.
  std::snprintf(digits, sizeof digits, "%.14E", std::fabs(value));
  std::string_view text = digits;  // "5.00000000000000E-01"
  std::size_t e = text.find('E');
  int exponent = std::atoi(digits + e + 1);
  char line[32];
  std::snprintf(line, sizeof line, "%c%.*sE%c%04d", value < 0 ? '-' : ' ', static_cast<int>(e), digits,
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return line;
}

}  // namespace quarn
