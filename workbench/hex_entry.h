// The small input and output routines: a word as four hex digits, and typed lines read with echo
// as an integer, a hex word, a real number or a text with a default. Each reader keeps a hidden
// status: an empty line gives the default only while no invalid entry came before it, so after a
// mistake the user must type a valid value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbench/desk.h"

namespace quarn {

// The workbench's real type: binary floating point with at least 39 fraction bits.
using Real = long double;

inline constexpr size_t kTypedLineLimit = 127;

// Four upper-case hex digits at the cursor.
void WriteHexWord(Desk& desk, uint16_t w);
std::string HexWord(uint16_t w);

// The conversions, each giving nothing for an invalid text.
// Integer: blanks, an optional sign, then decimal digits or "$" and hex digits, within 32 bits signed.
std::optional<int32_t> IntegerText(std::string_view text);
// Hex: hex digits only, at most a 32-bit value.
std::optional<uint32_t> HexText(std::string_view text);
// Real: blanks, an optional sign, digits, an optional fraction, an optional exponent below 4999.
std::optional<Real> RealText(std::string_view text);

// One typed line with echo from the cursor; Backspace takes back a typed character. The cursor
// then goes to the start of the next row.
std::string ReadLine(Desk& desk);

int16_t ReadInteger(Desk& desk, int16_t fallback);
uint16_t ReadHexWord(Desk& desk, uint16_t fallback);
Real ReadReal(Desk& desk, Real fallback);
std::string ReadText(Desk& desk, std::string_view fallback);

}  // namespace quarn
