// The conversions between real samples and 16-bit fixed-point words with 15 fraction bits, and the
// text forms the converters read and write. Both directions work bit by bit, as the board's
// programs expect: truncation toward zero, never rounding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// A line of a sample file as one decimal real; a line that is not exactly one number gives 0.
double ParseSample(std::string_view line);

// Successive approximation over bits 14 to 0: truncates toward zero, saturates at ±32767, so 0x8000
// never comes out.
std::uint16_t SampleToWord(double value);

// The word as a signed fraction; 0x8000 gives 0, because bit 15 is not among the bits examined.
double WordToSample(std::uint16_t word);

// The 23-character exponent form: sign or blank, d.dddddddddddddd, "E", sign, four exponent digits.
std::string FormatSample(double value);

}  // namespace quarn
