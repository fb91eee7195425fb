// The typed-number conversions and the readers' hidden status.
#include "workbench/hex_entry.h"

#include "desk_fixture.h"
#include "workbench/frame.h"

namespace quarn {
namespace {

using testing::DeskTest;

struct IntegerCase {
  const char* text;
  std::optional<int32_t> value;
};

TEST(IntegerText, AcceptsDecimalOrDollarHexWithinThirtyTwoBits) {
  // Blanks may lead but not trail, and a sign goes before the dollar: -$10 is -16, while $-5 is
  // refused. Hex gets no extra range, so $80000000 is refused just like 2147483648, although
  // -2147483648 still fits. 70000 passes here because the cut to 16 bits happens later, in
  // ReadInteger.
  const IntegerCase cases[] = {
      {"12", 12},          {"   12", 12},       {"-5", -5},           {"+7", 7},
      {"$1f", 31},         {"$1F", 31},        {"-$10", -16},        {"70000", 70000},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},  {"2147483648", std::nullopt},
      {"$80000000", std::nullopt}, {"12 ", std::nullopt}, {"", std::nullopt}, {"$", std::nullopt},
      {"-", std::nullopt}, {"1a", std::nullopt}, {"- 5", std::nullopt}, {"$-5", std::nullopt},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(IntegerText(c.text), c.value) << '"' << c.text << '"';
}

struct HexCase {
  const char* text;
  std::optional<uint32_t> value;
};

TEST(HexText, AcceptsHexDigitsOnly) {
  // The value is limited, not the number of digits: eleven digits with leading zeros give 0x12,
  // while 100000000 needs a 33rd bit. Leading blanks are refused here, unlike in IntegerText.
  const HexCase cases[] = {
      {"1f", 0x1F},       {"1F", 0x1F},       {"FFFFFFFF", 0xFFFFFFFF}, {"00000000012", 0x12},
      {"100000000", std::nullopt}, {" 1f", std::nullopt}, {"1f ", std::nullopt}, {"-1", std::nullopt},
      {"", std::nullopt}, {"xyz", std::nullopt}, {"$10", std::nullopt},
  };
  for (const HexCase& c : cases) EXPECT_EQ(HexText(c.text), c.value) << '"' << c.text << '"';
}

struct RealCase {
  const char* text;
  std::optional<Real> value;
};

TEST(RealText, AcceptsSignDigitsFractionAndExponent) {
  // A point needs digits on both sides and an exponent needs at least one digit. 1e4999 is well
  // formed but beyond the largest 80-bit long double, about 1.19e4932.
  const RealCase cases[] = {
      {"1", 1.0L},        {"  -2.5", -2.5L},   {"1e3", 1000.0L},    {"1.5E-2", 0.015L},
      {"+3.25e+1", 32.5L}, {"0.0", 0.0L},      {".5", std::nullopt}, {"5.", std::nullopt},
      {"1e", std::nullopt}, {"1e+", std::nullopt}, {"1e4999", std::nullopt}, {"1 ", std::nullopt},
      {"abc", std::nullopt}, {"", std::nullopt}, {"1.2.3", std::nullopt},
  };
  for (const RealCase& c : cases) {
    const auto value = RealText(c.text);
    // This has to be an ASSERT: once both sides agree, a present value means c.value may be
    // dereferenced too.
    ASSERT_EQ(value.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (value) {
      // The tolerance is absolute. It allows rounding in 0.015, but neighbouring doubles near 1000
      // are about 1.1e-13 apart, so that case must match exactly.
      EXPECT_NEAR(static_cast<double>(*value), static_cast<double>(*c.value), 1e-15) << c.text;
    }
  }
}

TEST(RealText, HoldsMoreThanADoublesFraction) {
  // 1 + 2^-60 is lost in 53 fraction bits but kept in 64.
  const auto value = RealText("1.000000000000000000867361737988403547205962240695953369140625");
  ASSERT_TRUE(value);
  // The comparison stays in long double, since a cast to double would round the value to exactly
  // 1.0.
  EXPECT_GT(*value, 1.0L);
}

TEST_F(DeskTest, WriteHexGivesFourUpperCaseDigits) {
  EnterPane(desk, kWholeScreen);
  GoTo(desk.screen, 1, 1);
  // Each call leaves the cursor behind its four digits, so three words fill columns 1 to 12
  // without a gap.
  WriteHexWord(desk, 0x0ABC);
  WriteHexWord(desk, 0xFFFF);
  WriteHexWord(desk, 0);
  EXPECT_EQ(Row(1, 1, 12), "0ABCFFFF0000");
}

TEST_F(DeskTest, EnterKeepsTheLowSixteenBits) {
  Keys("70000\r");
  // 70000 is 0x11170, and its low sixteen bits 0x1170 are 4464.
  EXPECT_EQ(ReadInteger(desk, 255), 4464);
  Keys("-1\r");
  EXPECT_EQ(ReadInteger(desk, 255), -1);
}

TEST_F(DeskTest, EmptyLineGivesTheDefaultOnlyOnTheFirstTry) {
  Keys("\r");
  EXPECT_EQ(ReadInteger(desk, 255), 255);
  // After xyz is refused the empty line no longer means 255; it is refused as well, and the reader
  // goes on to 10.
  Keys("xyz\r\r10\r");
  EXPECT_EQ(ReadInteger(desk, 255), 10);
  Keys("g\r\r1f\r");
  EXPECT_EQ(ReadHexWord(desk, 7), 0x1F);
  // Five digits are a valid number, of which only the low sixteen bits stay: 0x2345.
  Keys("12345\r");
  EXPECT_EQ(ReadHexWord(desk, 7), 0x2345);
  Keys("\r");
  EXPECT_EQ(ReadReal(desk, 1.0L), 1.0L);
  Keys("x\r\r0.25\r");
  EXPECT_EQ(ReadReal(desk, 1.0L), 0.25L);
}

TEST_F(DeskTest, TextReaderNeverRepeats) {
  Keys("\r");
  EXPECT_EQ(ReadText(desk, "signal.dat"), "signal.dat");
  Keys("my.dat\r");
  EXPECT_EQ(ReadText(desk, "signal.dat"), "my.dat");
}

TEST_F(DeskTest, ReadersShowTheCursorOnlyWhileReadingAndEchoTheLine) {
  OpenPane(desk, kStatusPane);
  // Column 7, row 2 of the pane is column 8, row 21 of the screen, where the echo is read back
  // below.
  GoTo(desk.screen, 7, 2);
  Keys("1x\b2\r");
  EXPECT_EQ(ReadHexWord(desk, 0), 0x12);
  EXPECT_TRUE(CursorHidden(desk.bus));
  // One screen is recorded for each key awaited: 1, x, backspace, 2 and Enter.
  ASSERT_EQ(shown.size(), 5u);
  for (const ShownScreen& wait : shown) EXPECT_TRUE(wait.cursorShown);
  // At the wait for the backspace the typed x stood after the 1; then the 2 replaced it.
  EXPECT_EQ(ShownRow(2, 21, 8, 10), "1x ");
  EXPECT_EQ(Row(21, 8, 10), "12 ");
  // The next line is read at the start of the following row.
  EXPECT_EQ(desk.screen.row, 22);
  EXPECT_EQ(desk.screen.column, 2);
}

TEST_F(DeskTest, ExtendedKeysTakeNoPlaceInATypedLine) {
  Keys("1");
  // The arrow arrives as a 0 and a scan code, and the reader must drop both to be left with 12.
  Extended(kKeyLeft);
  Keys("2\r");
  EXPECT_EQ(ReadHexWord(desk, 0), 0x12);
}

TEST_F(DeskTest, EndOfInputGivesTheDefault) {
  // The refused line starts a second try, where an empty line would not give the default, but the
  // end of the keys does. Without that the reader would ask for ever.
  Keys("xyz\r");
  EXPECT_EQ(ReadInteger(desk, 99), 99);
  EXPECT_TRUE(desk.quit);
}

}  // namespace
}  // namespace quarn
