#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quarn {
namespace {

TEST(NumberText, FixedWidthFields) {
  struct Case {
    std::string text;
    const char* expected;
  };
  auto hex = [](unsigned value, int digits) { return HexText(value, digits); };
  auto decimal = [](unsigned value, int digits) {
    std::string text;
    AppendDecimal(text, value, digits);
    return text;
  };
  const Case cases[] = {
      {hex(0xABCD, 4), "ABCD"}, {hex(0x1F, 4), "001F"},  {hex(0x12345, 4), "2345"},
      {hex(0xFE, 2), "FE"},     {decimal(7, 4), "0007"}, {decimal(12345, 4), "2345"},
      {decimal(9, 2), "09"},    {decimal(0, 1), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
  std::string aligned = "[";
  AppendRightAligned(aligned, "AB", 5);
  AppendRightAligned(aligned, "LONGER", 3);
  EXPECT_EQ(aligned, "[   ABLONGER");
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('f'), -1);
  EXPECT_EQ(HexDigitValue('G'), -1);
  EXPECT_EQ(HexDigitValueAnyCase('f'), 15);
  EXPECT_EQ(HexDigitValueAnyCase('a'), 10);
  EXPECT_EQ(HexDigitValueAnyCase('g'), -1);
  EXPECT_EQ(HexDigitValueAnyCase('/'), -1);
  // Taken on trust: a digit's own value, else the value its code would have as an upper-case digit.
  EXPECT_EQ(UncheckedHexDigitValue('C'), 12);
  EXPECT_EQ(UncheckedHexDigitValue('9'), 9);
  EXPECT_EQ(UncheckedHexDigitValue('G'), 0);    // 'G' - 'A' + 10 = 16
  EXPECT_EQ(UncheckedHexDigitValue(' '), 0);    // 32 - 48 = -16
  EXPECT_EQ(UncheckedHexDigitValue('\xC8'), 1); // 200 - 65 + 10 = 145, as an unsigned code
}

TEST(ExponentTextTest, FourAndTwoSignificantDigits) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Rounding can carry into the exponent: 99.96 is 9.996E+0001, which at one decimal becomes 10.0
  // and so 1.0E+0002.
  for (const Case& c : std::initializer_list<Case>{{0.0, 3, " 0.000E+0000"},
                                                    {0.01, 3, " 1.000E-0002"},
                                                    {-0.005, 3, "-5.000E-0003"},
                                                    {1.0, 3, " 1.000E+0000"},
                                                    {-1234.0, 3, "-1.234E+0003"},
                                                    {1190 / 1.19, 1, " 1.0E+0003"},
                                                    {99.96, 1, " 1.0E+0002"}})
    EXPECT_EQ(ExponentText(c.value, c.decimals), c.text) << c.value;
}

}  // namespace
}  // namespace quarn
