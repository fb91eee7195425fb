// Every mnemonic and operand form, the range rules and the relocatable fields: one statement in,
// the object items and diagnostics it gives out. Expected words are the opcode plus the fields.
#include <gtest/gtest.h>

#include "assembler/tests/harness.h"

namespace quarn::testing {
namespace {

// The items are those CodeItems keeps: the address item that opens the code is absent, but a later
// change of section shows up.
struct Case {
  const char* source;
  std::vector<std::string> items;
  std::vector<std::string> diagnostics;
};

void Check(const Case& c) {
  Assembly run = Assemble(c.source);
  EXPECT_EQ(CodeItems(run.object), c.items) << c.source;
  EXPECT_EQ(Diagnostics(run.listing), c.diagnostics) << c.source;
  EXPECT_EQ(CheckRecords(run.object), "") << c.source;
}

// The two texts mark different outcomes. An address that is too big is cut to seven bits with a
// warning, while a constant, shift or port out of range is an error and leaves its field zero.
const std::string kTruncated = "WARNING - VALUE TRUNCATED";
const std::string kOutOfBounds = "EXPRESSION OUT OF BOUNDS";

// The operand lands in the low bits and a port or register from bit 8 up: " IN 5,1" is 4000 + 0100
// + 0005 = 4105, and " LAR 1,5" is 3800 + 0100 + 0005 = 3905. Branches give a second word with the
// address.
TEST(AssemblerEncoding, EveryMnemonicWithASimpleOperand) {
  const Case cases[] = {
      {" ABS", {"B7F88"}, {}},        {" APAC", {"B7F8F"}, {}},      {" CALA", {"B7F8C"}, {}},
      {" DINT", {"B7F81"}, {}},       {" EINT", {"B7F82"}, {}},      {" NOP", {"B7F80"}, {}},
      {" PAC", {"B7F8E"}, {}},        {" ROVM", {"B7F8A"}, {}},      {" RET", {"B7F8D"}, {}},
      {" SOVM", {"B7F8B"}, {}},       {" SPAC", {"B7F90"}, {}},      {" ZAC", {"B7F89"}, {}},
      {" PUSH", {"B7F9C"}, {}},       {" POP", {"B7F9D"}, {}},
      {" ADDH 5", {"B6005"}, {}},     {" ADDS 5", {"B6105"}, {}},    {" AND 5", {"B7905"}, {}},
      {" DMOV 5", {"B6905"}, {}},     {" XOR 5", {"B7805"}, {}},     {" LDP 5", {"B6F05"}, {}},
      {" LST 5", {"B7B05"}, {}},      {" LT 5", {"B6A05"}, {}},      {" LTA 5", {"B6C05"}, {}},
      {" LTD 5", {"B6B05"}, {}},      {" MAR 5", {"B6805"}, {}},     {" MPY 5", {"B6D05"}, {}},
      {" OR 5", {"B7A05"}, {}},       {" SST 5", {"B7C05"}, {}},     {" SUBC 5", {"B6405"}, {}},
      {" SUBH 5", {"B6205"}, {}},     {" SUBS 5", {"B6305"}, {}},    {" TBLR 5", {"B6705"}, {}},
      {" TBLW 5", {"B7D05"}, {}},     {" ZALH 5", {"B6505"}, {}},    {" ZALS 5", {"B6605"}, {}},
      {" B 3", {"BF900", "B0003"}, {}},    {" BANZ 3", {"BF400", "B0003"}, {}},
      {" BGEZ 3", {"BFD00", "B0003"}, {}}, {" BGZ 3", {"BFC00", "B0003"}, {}},
      {" BIOZ 3", {"BF600", "B0003"}, {}}, {" BLZ 3", {"BFA00", "B0003"}, {}},
      {" BLEZ 3", {"BFB00", "B0003"}, {}}, {" BNZ 3", {"BFE00", "B0003"}, {}},
      {" BV 3", {"BF500", "B0003"}, {}},   {" BZ 3", {"BFF00", "B0003"}, {}},
      {" CALL 3", {"BF800", "B0003"}, {}},
      {" SACH 5", {"B5805"}, {}},     {" SACL 5", {"B5005"}, {}},
      {" IN 5,1", {"B4105"}, {}},     {" OUT 5,1", {"B4905"}, {}},
      {" LAR 1,5", {"B3905"}, {}},    {" SAR 0,5", {"B3005"}, {}},
      {" ADD 5", {"B0005"}, {}},      {" LAC 5", {"B2005"}, {}},     {" SUB 5", {"B1005"}, {}},
      {" LARK 0,7", {"B7007"}, {}},   {" MPYK 7", {"B8007"}, {}},
      {" LACK 7", {"B7E07"}, {}},     {" LDPK 1", {"B6E01"}, {}},    {" LARP 1", {"B6881"}, {}},
  };
  for (const Case& c : cases) Check(c);
}

// Indirect operands set >80, with >20 for *+ and >10 for *-. Without a next register >08 is set as
// well, so "LAC *" is 2088; with one, its number takes that place: "LAC *+,3,AR1" is 2000 + 0300 +
// 00A0 + 0001 = 23A1. MPYK takes 13 signed bits, so -4096 gives 9000 but 4096 is refused and
// leaves 8000. ADDH 130 keeps 130 - 128 = 2. SACH accepts shifts 1 and 4 here but not 2. A blank
// ends the operands silently, whereas a surplus comma brings the trailing-operand warning.
TEST(AssemblerEncoding, OperandFormsAndRanges) {
  const Case cases[] = {
      {" ABS", {"B7F88"}, {}},
      {" LARP AR0", {"B6880"}, {}},
      {" LAC 5,3", {"B2305"}, {}},
      {" LAC *+,3,AR1", {"B23A1"}, {}},
      {" LAC *-", {"B2098"}, {}},
      {" LAC *", {"B2088"}, {}},
      {" ADD 1,15", {"B0F01"}, {}},
      {" SUB 1,16", {"B1001"}, {kOutOfBounds}},
      {" MAR *+,1", {"B68A1"}, {}},
      {" ADDH *-,0", {"B6090"}, {}},
      {" SACH *,4", {"B5C88"}, {}},
      {" SACH 3,1", {"B5903"}, {}},
      {" SACL 3,1", {"B5003"}, {"ILLEGAL SHIFT COUNT"}},
      {" SACH 3,2", {"B5803"}, {"ILLEGAL SHIFT COUNT"}},
      {" SACL *+,0,1", {"B50A1"}, {}},
      {" IN 0,PA2", {"B4200"}, {}},
      {" IN 0", {"B4000"}, {"OPERAND MISSING"}},
      {" IN 3,8", {"B4003"}, {kOutOfBounds}},
      {" OUT *+,7,AR0", {"B4FA0"}, {}},
      {" LAR AR1,*-,AR0", {"B3990"}, {}},
      {" SAR 1,10", {"B310A"}, {}},
      {" LAR 2,5", {"B3805"}, {"INVALID REGISTER VALUE"}},
      {" LAR AR0", {"B3800"}, {"OPERAND MISSING"}},
      {" LAR ,5", {"B3805"}, {"REGISTER REQUIRED"}},
      {" LAC *,0,2", {"B2080"}, {"INVALID REGISTER VALUE"}},
      {" LARK AR1,255", {"B71FF"}, {}},
      {" LARK AR1,256", {"B7100"}, {kOutOfBounds}},
      {" LARK AR1 5", {"B7105"}, {"COMMA MISSING"}},
      {" MPYK -1", {"B9FFF"}, {}},
      {" MPYK -4096", {"B9000"}, {}},
      {" MPYK 4096", {"B8000"}, {kOutOfBounds}},
      {" LDPK 2", {"B6E00"}, {kOutOfBounds}},
      {" LACK 255", {"B7EFF"}, {}},
      {" LACK 256", {"B7E00"}, {kOutOfBounds}},
      {" LARP 2", {"B6880"}, {kOutOfBounds}},
      {" ADDH 130", {"B6002"}, {kTruncated}},
      {" ADDH -1", {"B607F"}, {kTruncated}},
      {" ZAC X", {"B7F89"}, {}},
      {" ADDH 1 2", {"B6001"}, {}},
      {" ADDH 1,2", {"B6001"}, {"WARNING - TRAILING OPERAND(S)"}},
      {" LAC,5", {"B2005"}, {"BLANK MISSING"}},
      {" FOO 5", {}, {"INVALID OPCODE"}},
  };
  for (const Case& c : cases) Check(c);
}

// A relocatable field goes out as a field record with its mask; a branch address as a data word.
TEST(AssemblerEncoding, RelocatableFields) {
  // In "%2001007F" the word 2001 is followed by the mask 007F of the bits to relocate; LARK and
  // LACK use 00FF and MPYK 1FFF, matching their field widths. The tag names the section: %
  // program, # data, & common, ! external. A common item has the section number between word and
  // mask, while an external one puts the symbol number ahead of the word. A0000 appears after DEND
  // and CEND because only the first address item is dropped.
  const Case cases[] = {
      {" NOP\nX NOP\n LAC X\n LARK AR0,X\n LACK X\n MPYK X\n B X\n LAC *,0,AR1",
       {"B7F80", "B7F80", "%2001007F", "%700100FF", "%7E0100FF", "%80011FFF", "BF900", "C0001",
        "B2081"},
       {}},
      {" DSEG\nD DATA 0\n DEND\n LAC D\n B D",
       {"B0000", "A0000", "#2000007F", "BF900", "T0000"}, {}},
      {" CSEG 'C1'\n NOP\nC DATA 0\n CEND\n LAC C\n B C",
       {"B7F80", "B0000", "A0000", "&20010001007F", "BF900", "N00010001"}, {}},
      {" REF E\n LAC E\n B E+2",
       {"!00002000007F", "BF900", "E00000002"}, {}},
  };
  // Check also verifies the record checksums, which CodeItems skips.
  for (const Case& c : cases) Check(c);
}

}  // namespace
}  // namespace quarn::testing
