// The value input's classification and the hexadecimal display, as tables of typed lines.
#include <gtest/gtest.h>

#include <climits>

#include "simulator/dialogue.h"
#include "simulator/tests/session.h"

namespace quarn {
namespace {

struct ValueCase {
  const char* line;
  int width;
  ValueForm form;
  int status;
  bool given;
  int32_t value;
};

constexpr ValueForm kHex = ValueForm::Hexadecimal;
constexpr ValueForm kCount = ValueForm::Count;

TEST(ValueInput, ClassifiesEveryKindOfLine) {
  const ValueCase cases[] = {
      {"", 4, kHex, kValueOk, false, 0},
      {"      ", 4, kHex, kValueOk, false, 0},
      {"1F", 4, kHex, kValueOk, true, 0x1F},
      {"12 34", 4, kHex, kValueOk, true, 0x12},        // the token ends at the first blank
      {" 5", 4, kHex, kValueOk, true, 0},              // a leading blank leaves an empty token
      {"FFFF", 4, kHex, kValueOk, true, -1},           // four digits from 8 up are negative
      {"8000", 4, kHex, kValueOk, true, -32768},
      {"0800", 4, kHex, kValueOk, true, 2048},
      {"FFF", 4, kHex, kValueOk, true, 0xFFF},         // fewer digits never are
      {"FFFFFFFF", 8, kHex, kValueOk, true, -1},
      {"80000000", 8, kHex, kValueOk, true, INT32_MIN},
      {"FFFF", 5, kCount, kValueOk, true, 0xFFFF},     // only widths 4 and 8 have a sign
      {"12345", 4, kHex, kValueInvalid, false, 0},
      {"FFFF", 3, kHex, kValueInvalid, false, 0},
      {"10", 1, kHex, kValueInvalid, false, 0},
      {"1G", 4, kHex, kValueInvalid, false, 0},
      {"ab", 4, kHex, kValueInvalid, false, 0},        // digits are upper case only
      {"-5", 4, kHex, kValueInvalid, false, 0},
      {"QU", 4, kHex, kValueInvalid, false, 0},
      {"\x01\xff", 4, kHex, kValueInvalid, false, 0},
      {"-", 4, kHex, kValueMinus, false, 0},
      {"+", 4, kHex, kValuePlus, false, 0},
      {"Q", 4, kHex, kValueQuit, false, 0},
      {"QUIT", 1, kHex, kValueQuit, false, 0},
      {"Q   ", 4, kHex, kValueQuit, false, 0},
      {"q", 4, kHex, kValueInvalid, false, 0},
      {"@95", 4, kHex, kValueAt, true, 0x95},
      {"@", 4, kHex, kValueAt, true, 0},
      {"0", 5, kCount, kValueZeroCount, true, 0},
      {"10", 5, kCount, kValueOk, true, 16},
      {"123456", 5, kCount, kValueInvalid, false, 0},
      {"1234567", 8, kCount, kValueInvalid, false, 0},  // a count never has more than 6 digits
  };
  for (const ValueCase& c : cases) {
    ValueAnswer answer = ClassifyValue(c.line, c.width, c.form);
    EXPECT_EQ(answer.status, c.status) << '"' << c.line << "\" width " << c.width;
    EXPECT_EQ(answer.given, c.given) << '"' << c.line << '"';
    EXPECT_EQ(answer.value, c.value) << '"' << c.line << '"';
  }
}

TEST(HexDisplay, RightAlignsWithBlankLeadingZerosAndDropsHighDigits) {
  const struct {
    int32_t value;
    int width;
    const char* shown;
  } cases[] = {
      {0x1F, 4, "  1F"},   {-1, 4, "FFFF"},        {0x12345, 4, "2345"}, {0, 8, "       0"},
      {0, 1, "0"},         {INT32_MIN, 8, "80000000"}, {0xABC, 3, "ABC"}, {0x10000, 4, "0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexField(c.value, c.width), c.shown) << c.value;
}

}  // namespace
}  // namespace quarn
