// Directives, each case one small module: the object items after the header item (checksums and
// the end-of-module record left out) and the diagnostics of its listing.
#include <gtest/gtest.h>

#include "assembler/tests/harness.h"

namespace quarn::testing {
namespace {

// Drops the header item, the checksums and the end-of-module record, so a case need not spell out
// sums that change with every edit. Address items stay, unlike in CodeItems, because origins are
// what many of these cases are about.
std::vector<std::string> BodyItems(const std::string& object) {
  std::vector<std::string> body;
  for (const std::string& item : ObjectItems(object))
    if (item[0] != 'K' && item[0] != '7' && item[0] != ':') body.push_back(item);
  return body;
}

// Both lists must match in full and in order, so an empty diagnostics list asserts that the source
// assembles without any message.
struct Case {
  const char* source;
  std::vector<std::string> items;
  std::vector<std::string> diagnostics;
};

// Expectations rather than assertions, so one bad case does not hide the rest; the source is
// printed to tell them apart. The record check also covers the checksums that BodyItems leaves
// out.
void CheckAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Assembly run = Assemble(c.source);
    EXPECT_EQ(BodyItems(run.object), c.items) << c.source;
    EXPECT_EQ(Diagnostics(run.listing), c.diagnostics) << c.source;
    EXPECT_EQ(CheckRecords(run.object), "") << c.source;
  }
}

const std::string kInvalid = "INVALID EXPRESSION";
const std::string kTrailing = "WARNING - TRAILING OPERAND(S)";
const std::string kBoth = "SYMBOL USED IN BOTH REF AND DEF";

// After BSS >10, BES 4 gives its label the end of the block, >14, while BSS 4 gives the start,
// >10. DORG code produces no items, yet its labels have values: L is >10, and RORG then resumes at
// 1. A reopened DSEG likewise goes on at 2. BSS refuses a negative size, a symbol defined further
// down, and a block that would pass the top of memory: >FFF0 is accepted, but >10 more would reach
// >10000, so the NOP stays at >FFF0.
TEST(AssemblerDirectives, SectionsAndOrigins) {
  CheckAll({
      {" AORG >100\nL NOP\n DATA L", {"90100", "B7F80", "B0100"}, {}},
      {" AORG >100\n BSS >20\n AORG 0\n AORG\n NOP", {"90120", "B7F80"}, {}},
      {" AORG L\nL NOP", {"A0000", "B7F80"}, {"ABSOLUTE VALUE REQUIRED"}},
      {" DSEG\n DATA 1,2\n DEND\n DSEG\n DATA 3\n DEND",
       {"M0003$DATA 0000", "S0000", "B0001", "B0002", "S0002", "B0003"}, {}},
      {" CSEG 'COM1'\n DATA 1\n CEND\n CSEG\n DATA 2\n CEND\n CSEG '$DATA'\n DATA 3\n DEND",
       {"M0001$DATA 0000", "M0001$BLANK0001", "M0001COM1  0002", "P00000002", "B0001",
        "P00000001", "B0002", "S0000", "B0003"},
       {"WARNING - 'DSEG' ASSUMED"}},
      {" CSEG COM\n NOP", {"M0001$BLANK0001", "P00000001", "B7F80"}, {"STRING REQUIRED"}},
      {" DEND", {}, {"WARNING - 'PEND' ASSUMED"}},
      {" DSEG\n CEND", {"M0000$DATA 0000"}, {"WARNING - 'DEND' ASSUMED"}},
      {" CSEG\n PEND", {"M0000$BLANK0001"}, {"WARNING - 'CEND' ASSUMED"}},
      {" AORG 5\n PEND", {}, {"INVALID ABSOLUTE CODE DIRECTIVE"}},
      {" NOP\n DORG >10\nL NOP\n NOP\n RORG\n NOP\n DATA L",
       {"A0000", "B7F80", "A0001", "B7F80", "B0010"}, {}},
      {" DORG", {}, {kInvalid}},
      {" AORG >40\n NOP\n RORG 3\n NOP", {"90040", "B7F80", "A0003", "B7F80"}, {}},
      {" DSEG\nD BSS 1\n DEND\n RORG D", {"M0001$DATA 0000"}, {kInvalid}},
      {" BSS >10\nL1 BES 4\n DATA L1", {"A0014", "C0014"}, {}},
      {" BSS >10\nL2 BSS 4\n DATA L2", {"A0014", "C0010"}, {}},
      {" BSS -1\n BSS X\n BSS >FFF0\n BSS >10\n NOP\nX EQU 1", {"AFFF0", "B7F80"},
       {kInvalid, kInvalid, kInvalid}},
  });
}

// TEXT packs two characters to a word and fills an odd last one with a blank, so 'ABC' gives 4142
// and 4320. A minus sign negates the last character: >42 becomes >BE. A doubled quote stands for
// one. A blank ends the DATA operands, so "1 2,3" is a single word without a message. A faulty
// DATA operand still yields its word, which keeps the words after it in place, and an empty DATA
// yields a zero; an empty string yields none.
TEST(AssemblerDirectives, EquatesDataAndText) {
  CheckAll({
      {"X EQU Y\nY EQU 5", {}, {kInvalid, "PASS1/PASS2 OPERAND CONFLICT"}},
      {" EQU 5", {}, {"LABEL REQUIRED"}},
      {"X EQU", {}, {"OPERAND MISSING"}},
      {"X EQU 70000", {}, {"VALUE TRUNCATED"}},
      {"AR0 EQU 1", {}, {kInvalid}},
      {"L NOP\nL EQU 3", {"A0000", "B7F80"}, {"PASS1/PASS2 OPERAND CONFLICT"}},
      {" DATA", {"A0000", "B0000"}, {"OPERAND MISSING"}},
      {" DATA 1 2,3", {"A0000", "B0001"}, {}},
      {" DATA 1+),2", {"A0000", "B0001", "B0002"}, {"EXPRESSION SYNTAX ERROR"}},
      {" TEXT 'ABC'", {"A0000", "B4142", "B4320"}, {}},
      {" TEXT -'AB'", {"A0000", "B41BE"}, {}},
      {" TEXT 'A''B'", {"A0000", "B4127", "B4220"}, {}},
      {" TEXT 'A B'", {"A0000", "B4120", "B4220"}, {}},
      {" TEXT ''", {"A0000"}, {"WARNING - NULL STRING DEFINED"}},
      {" TEXT ABC", {"A0000"}, {"OPEN QUOTE MISSING"}},
      {" TEXT", {"A0000"}, {"STRING REQUIRED"}},
      {" TEXT 'AB'C", {"A0000", "B4142"}, {kTrailing}},
      {" TEXT 'A'\nL DATA L", {"A0000", "B4120", "C0001"}, {}},
  });
}

// REF against a label is reported once whichever comes first, and the REF item still goes out if
// REF came first. Under OPTION SYMT an absolute symbol gives an H item, a program label G and a
// data label J. END takes a program label (item 2) or an absolute one (item 1), but not a data
// label or an external. Statements after END start another module at address 0, which is why the
// last case shows A0000 twice.
TEST(AssemblerDirectives, NamesEntriesAndOptions) {
  CheckAll({
      {" DEF X\nX NOP\n REF Y\n DATA Y", {"50000X     ", "40000Y     ", "A0000", "B7F80",
                                         "E00000000"}, {}},
      {" SREF Z\n DATA Z", {"V0000Z     ", "A0000", "E00000000"}, {}},
      {" REF X\nX NOP", {"40000X     ", "A0000", "B7F80"}, {kBoth}},
      {" DEF X", {}, {"UNDEFINED SYMBOL"}},
      {" REF X\n DEF X", {"40000X     "}, {kBoth}},
      {"L NOP\n REF L", {"A0000", "B7F80"}, {kBoth}},
      {"AR0 NOP", {"A0000", "B7F80"}, {kBoth}},
      {"L NOP\nL NOP", {"A0000", "B7F80", "B7F80"}, {"DUPLICATE DEFINITION"}},
      {" DEF 5", {}, {"SYMBOL REQUIRED"}},
      {" DEF A B", {}, {"UNDEFINED SYMBOL"}},
      {" REF A+B", {"40000A     "}, {"COMMA MISSING"}},
      {" LOAD A,B", {"U0000B     ", "U0000A     "}, {}},
      {" OPTION SYMT\nL NOP\nE EQU 5", {"H0005E     ", "G0000L     ", "A0000", "B7F80"}, {}},
      {" OPTION S\n DSEG\nD BSS 1\n DEND", {"M0001$DATA 0000", "J0000D     0000"}, {}},
      {" OPTION QQ", {}, {"INVALID OPTION"}},
      {" OPTION 5", {}, {"SYMBOL REQUIRED"}},
      {"S NOP\n END S", {"A0000", "B7F80", "20000"}, {}},
      {" AORG 5\nS NOP\n END S", {"90005", "B7F80", "10005"}, {}},
      {" END 5", {}, {kTrailing}},
      {" END U", {}, {"UNDEFINED SYMBOL"}},
      {" DSEG\nD BSS 1\n DEND\n END D", {"M0001$DATA 0000"}, {"INVALID RELOCATION TYPE"}},
      {" REF E\n END E", {"40000E     "}, {"INVALID RELOCATION TYPE"}},
      {" MLIB 'LIB/M'", {}, {}},
      {" MLIB LIB", {}, {"SYNTAX ERROR"}},
      {" MLIB 'LIB'X", {}, {kTrailing}},
      {" MLIB '9LIB'", {}, {"INVALID LIBRARY PREFIX"}},
      {" NOP\n END\n NOP\n", {"A0000", "B7F80", "A0000", "B7F80"}, {}},
  });
}

TEST(AssemblerDirectives, IdentifierTitleAndListingControls) {
  Assembly run = Assemble(" IDT 'LONGID123'\n IDT 'OTHER'\n TITL 'A TITLE'\n PAGE\n NOP\n");
  // Reads the header directly, as BodyItems would drop it. The length is one word, the name is cut
  // to eight characters, and the second IDT changes nothing.
  EXPECT_EQ(ObjectItems(run.object)[0], "K0001LONGID12");
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{"WARNING - STRING TRUNCATED"});
  // the title reaches the page that PAGE opened; TITL and PAGE lines themselves are not listed
  std::size_t second = run.listing.find('\f');
  // An assertion, since the substr below would compute a meaningless position from npos.
  ASSERT_NE(second, std::string::npos);
  // The title sits 78 characters after the form feed in a field of 50, so its seven characters are
  // followed by 43 blanks.
  EXPECT_EQ(run.listing.substr(second + 1 + 78, 50), "A TITLE" + std::string(43, ' '));
  EXPECT_EQ(run.listing.find(" TITL "), std::string::npos);
  EXPECT_EQ(run.listing.find(" PAGE\n"), std::string::npos);

  // LIST does not undo OPTION NOLIST, so the NOP stays hidden. LAC 300 is listed all the same
  // because it draws a diagnostic: 300 does not fit the seven-bit address field.
  Assembly quiet = Assemble(" OPTION NOLIST\n LIST\n NOP\n LAC 300\n");
  EXPECT_EQ(quiet.listing.find("NOP"), std::string::npos);
  EXPECT_NE(quiet.listing.find("LAC 300"), std::string::npos);

  // The expected lines are searched as one string, so an extra continuation line between them
  // would fail the test. TEXT stands at 0002 because the hidden second word of DATA still takes
  // its place.
  Assembly data = Assemble(" OPTION D,T\n DATA 1,2\n TEXT 'AB'\n");
  // D keeps only the first word of DATA, T only the first character of TEXT
  EXPECT_NE(data.listing.find(" 0002 0000 0001   DATA 1,2\n 0003 0002   41   TEXT 'AB'\nNO ERRORS"),
            std::string::npos);

  // The flags hold for the whole module as pass 1 left them: a later F has cleared D, so both
  // DATA lines show every word.
  Assembly cleared = Assemble(" OPTION D\n DATA 1,2\n OPTION F\n DATA 3,4\n");
  EXPECT_NE(cleared.listing.find(" 0001             OPTION D\n"
                                 " 0002 0000 0001   DATA 1,2\n"
                                 "      0001 0002  \n"
                                 " 0003             OPTION F\n"
                                 " 0004 0002 0003   DATA 3,4\n"
                                 "      0003 0004  \n"
                                 "NO ERRORS, NO WARNINGS\n"),
            std::string::npos)
      << cleared.listing;
}

}  // namespace
}  // namespace quarn::testing
