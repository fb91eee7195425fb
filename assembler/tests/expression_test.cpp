// The evaluator, seen through DATA words: values, relocations and the diagnostics of the scanner
// and the evaluator. A and B are program labels at 0 and 1, D a data label at 0.
#include <gtest/gtest.h>

#include "assembler/tests/harness.h"

namespace quarn::testing {
namespace {

struct Case {
  const char* operand;
  std::vector<std::string> items;
  std::vector<std::string> diagnostics;
};

TEST(AssemblerExpressions, ValuesRelocationsAndDiagnostics) {
  const std::string prelude = " DSEG\nD BSS 1\n DEND\nA NOP\nB NOP\n";
  const std::string invalid = "INVALID EXPRESSION";
  const Case cases[] = {
      {"2+3*4", {"B0014"}, {}},
      {"10-2-3", {"B0005"}, {}},
      {"7/2", {"B0003"}, {}},
      {"-7/2", {"BFFFD"}, {}},
      {"4*-2", {"BFFF8"}, {}},
      {"-(-3)", {"B0003"}, {}},
      // a token that cannot start an expression is reported and skipped, and the term loop
      // goes on with the next one ("--" is one token)
      {"--3", {"B0003"}, {"INVALID SYMBOL"}},
      {"*5+1", {"B0006"}, {"INVALID SYMBOL"}},
      {")", {"B0000"}, {"INVALID SYMBOL"}},
      {">FF", {"B00FF"}, {}},
      {"?1010", {"B000A"}, {}},
      {"'AB'", {"B4142"}, {}},
      {"'A'", {"B0041"}, {}},
      {"''", {"B0000"}, {}},
      {"'It''s'", {"B4974"}, {"WARNING - STRING TRUNCATED"}},
      {"''''", {"B0027"}, {}},
      // the blanks up to column 60 belong to an unclosed constant
      {"'AB", {"B4142"}, {"SYNTAX ERROR", "WARNING - STRING TRUNCATED"}},
      {"70000", {"B1170"}, {"VALUE TRUNCATED"}},
      {"#0", {"BFFFF"}, {}},
      {"#1+1", {"BFFFD"}, {}},
      {"(1+2)*3", {"B0009"}, {}},
      {"(1+2", {"B0003"}, {"CLOSE PARENTHESIS MISSING"}},
      {"5/0", {"B0005"}, {"DIVIDE BY ZERO"}},
      {"1+", {"B0001"}, {"EXPRESSION SYNTAX ERROR"}},
      {"-", {"B0000"}, {"EXPRESSION SYNTAX ERROR"}},
      {"ab", {"B0000"}, {"INVALID SYMBOL"}},
      {"-32768", {"B8000"}, {}},
      {"65535", {"BFFFF"}, {}},
      {"-32769", {"B7FFF"}, {"VALUE TRUNCATED"}},
      {"B", {"C0001"}, {}},
      {"B+2", {"C0003"}, {}},
      {"2+B", {"C0003"}, {}},
      {"1*B", {"C0001"}, {}},
      {"B*0", {"B0000"}, {}},
      {"B/1", {"C0001"}, {}},
      {"B/2", {"C0001"}, {invalid}},
      {"B-A", {"B0001"}, {}},
      {"A+B", {"B0001"}, {invalid}},
      {"5-A", {"B0005"}, {invalid}},
      {"B-D", {"C0001"}, {invalid}},
      {"D+1", {"T0001"}, {}},
      {"$", {"C0002"}, {}},
      {"#B", {"BFFFE"}, {"ABSOLUTE VALUE REQUIRED"}},
      {"B>10", {"C0001"}, {"SYNTAX ERROR"}},
      {"1,>10", {"B0001", "B0010"}, {}},
      {"LONGNAME", {"B0000"}, {"WARNING - SYMBOL TRUNCATED", "UNDEFINED SYMBOL"}},
      {"AR1+PA7", {"B0008"}, {}},
      {"1,,2", {"B0001", "B0000", "B0002"}, {"OPERAND MISSING"}},
      {"1 2", {"B0001"}, {}},
      {"1)", {"B0001"}, {"SYNTAX ERROR"}},
  };
  for (const Case& c : cases) {
    std::string source = prelude + " DATA " + c.operand + "\n";
    Assembly run = Assemble(source);
    std::vector<std::string> items = CodeItems(run.object);
    // the prelude's two NOPs come first
    ASSERT_GE(items.size(), 3u) << c.operand;
    items.erase(items.begin(), items.begin() + 2);
    EXPECT_EQ(items, c.items) << c.operand;
    std::vector<std::string> diagnostics = Diagnostics(run.listing);
    EXPECT_EQ(diagnostics, c.diagnostics) << c.operand;
  }
}

// An EQU symbol keeps the sign of its expression: a negative one reads sign-extended, a label or
// a positive one zero-extended.
TEST(AssemblerExpressions, EquatesCarryTheirSignAndRelocation) {
  Assembly run = Assemble("M EQU -2\nP EQU >FFFE\nL NOP\nQ EQU L+1\n DATA M/2,P/2,Q\n");
  EXPECT_EQ(CodeItems(run.object),
            (std::vector<std::string>{"B7F80", "BFFFF", "B7FFF", "C0001"}));
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarn::testing
