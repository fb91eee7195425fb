// The relocatable fields: the field records with their masks, which the files of expectations/
// (every mnemonic and operand form) do not show. Expected words are the opcode plus the fields.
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
