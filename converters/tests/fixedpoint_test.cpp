/*
 * Tables of worked cases for the text and fixed-point conversions: line to real, real to word, and
 * word to exponent line. Each test loops over its table with EXPECT_EQ, so a failing row is
 * reported and the rows after it still run. The reals expected from the parser compare exactly
 * because each is a sum of powers of two.
 */
#include "converters/fixedpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quarn {
namespace {

// Leading blanks and one sign pass, but a trailing blank or tab spoils the line, and a point needs
// a digit on both sides. Leading zeros of an exponent do not count against it.
TEST(FixedPoint, SampleSyntax) {
  const struct {
    const char* line;
    double value;
  } cases[] = {
      {"0.5", 0.5},        {"   0.5", 0.5},    {"+0.5", 0.5},      {"-0.5", -0.5},
      {"2.5E-1", 0.25},    {"2.5e-1", 0.25},   {"25E-2", 0.25},    {"1e+0", 1.0},
      {"0.25 ", 0},        {"", 0},            {"   ", 0},         {"abc", 0},
      {".5", 0},           {"5.", 0},          {"1E", 0},          {"1E+", 0},
      {"1 2", 0},          {"0.5\t", 0},       {"--1", 0},         {"1E4999", 0},
      {"1E-4999", 0},      {"5E-4998", 0},     {"1E00001", 10},    {"0.1E1", 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSample(c.line), c.value) << '"' << c.line << '"';
  EXPECT_TRUE(std::isinf(ParseSample("1E4998")));  // still a number; it saturates to full scale
}

// 0.3 * 32768 is 9830.4, cut to 9830 or 0x2666; -0.3 gives the two's complement, 0xD99A.
TEST(FixedPoint, SamplesTruncateTowardZeroAndSaturate) {
  const struct {
    double value;
    std::uint16_t word;
  } cases[] = {
      {0.5, 0x4000},       {-0.5, 0xC000},     {0.99999, 0x7FFF},  {1.0, 0x7FFF},
      {1.5, 0x7FFF},       {-1.0, 0x8001},     {-7.0, 0x8001},     {0.0000305, 0},
      {0.0000306, 1},      {-0.00001, 0},      {0.25, 0x2000},     {0.3, 0x2666},
      {-0.3, 0xD99A},      {0, 0},             {std::numeric_limits<double>::infinity(), 0x7FFF},
  };
  for (const auto& c : cases) EXPECT_EQ(SampleToWord(c.value), c.word) << c.value;
}

// Fifteen fraction bits need at most 15 decimal places, so the digits shown are exact.
TEST(FixedPoint, WordsAsExponentLines) {
  const struct {
    std::uint16_t word;
    const char* line;
  } cases[] = {
      {0x4000, " 5.00000000000000E-0001"}, {0xC000, "-5.00000000000000E-0001"},
      {0x7FFF, " 9.99969482421875E-0001"}, {0x0001, " 3.05175781250000E-0005"},
      {0xFFFF, "-3.05175781250000E-0005"}, {0x0000, " 0.00000000000000E+0000"},
      {0x8000, " 0.00000000000000E+0000"}, {0x2666, " 2.99987792968750E-0001"},
      {0x8001, "-9.99969482421875E-0001"}, {0x0CCD, " 1.00006103515625E-0001"},
  };
  for (const auto& c : cases) {
    std::string line = FormatSample(WordToSample(c.word));
    EXPECT_EQ(line, c.line) << std::hex << c.word;
    EXPECT_EQ(line.size(), 23u);
  }
}

}  // namespace
}  // namespace quarn
