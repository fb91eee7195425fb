// Macro libraries on small folders of member files: MLIB prefixes, the MLIST that withdraws
// opcodes and macros, member lookup newest first, and members that are no macro at all.
#include <gtest/gtest.h>

#include "assembler/assembler.h"
#include "assembler/tests/harness.h"
#include "testing/scratch_folder.h"

namespace quarn::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> ListingLines(const std::string& listing) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    lines.push_back(listing.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The line after the first listed line that holds `text`.
std::string LineAfter(const std::string& listing, const std::string& text) {
  std::vector<std::string> lines = ListingLines(listing);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return lines[i + 1];
  return "";
}

const std::string kLacMember = "* the accumulator loaded twice\nLAC $MACRO A\n DATA :A:,:A:\n $END\n";

TEST(MacroLibraries, MlistWithdrawsAnOpcodeForTheWholePass) {
  Files files = {{"lib/mmlist", "LAC\n"}, {"lib/mlac", kLacMember}};
  Assembly run = Assemble(" MLIB 'LIB/M'\n LAC 5\n END\n LAC 6\n", files);
  EXPECT_EQ(LineAfter(run.listing, "MLIB 'LIB/M'"), " *********  OPCODES RE-DEFINED");
  EXPECT_EQ(CodeItems(run.object), (std::vector<std::string>{"B0005", "B0005"}));
  // The next module has no library, and LAC stays withdrawn to the end of the pass. (The notice
  // reads as a diagnostic line to the harness.)
  EXPECT_EQ(Diagnostics(run.listing),
            (std::vector<std::string>{"OPCODES RE-DEFINED", "INVALID OPCODE"}));
  EXPECT_EQ(run.object.find("B2006"), std::string::npos);
}

TEST(MacroLibraries, MlistWithdrawsAMacroOfTheModule) {
  Files files = {{"libmlist", "TWICE\n"}, {"libtwice", "TWICE $MACRO\n DATA 2\n $END\n"}};
  Assembly run = Assemble("TWICE $MACRO\n DATA 1\n $END\n TWICE\n MLIB 'LIB'\n TWICE\n", files);
  EXPECT_EQ(LineAfter(run.listing, "MLIB 'LIB'"), " *********  MACROS RE-DEFINED");
  EXPECT_EQ(CodeItems(run.object), (std::vector<std::string>{"B0001", "B0002"}));
}

TEST(MacroLibraries, NoticesFollowTheLineWhateverTheListingAndAreNotCounted) {
  Files files = {{"libmlist", "NOP\n"}};
  // 3 heading lines, 55 DATA lines and the MLIB line make 59 of 60: were the notice counted, the
  // next line would open a new page.
  std::string source;
  for (int i = 0; i < 55; ++i) source += " DATA 0\n";
  source += " MLIB 'LIB'\n DATA 1\n";
  std::vector<std::string> lines = ListingLines(Assemble(source, files).listing);
  ASSERT_GE(lines.size(), 61u);
  EXPECT_EQ(lines[58], " 0056 0037        MLIB 'LIB'");
  EXPECT_EQ(lines[59], " *********  OPCODES RE-DEFINED");
  EXPECT_EQ(lines[60], " 0057 0037 0001   DATA 1");

  std::vector<std::string> unlisted = ListingLines(Assemble(" UNL\n MLIB 'LIB'\n", files).listing);
  ASSERT_EQ(unlisted.size(), 5u);
  EXPECT_EQ(unlisted[3], " *********  OPCODES RE-DEFINED");
  EXPECT_EQ(unlisted[4], "NO ERRORS, NO WARNINGS");
}

TEST(MacroLibraries, MembersAreLookedUpNewestFirst) {
  Files files = {{"one/xm", "M $MACRO\n DATA 1\n $END\n"},
                 {"two/xm", "M $MACRO\n DATA 2\n $END\n"},
                 {"two/xn", "N $MACRO\n DATA 3\n $END\n"}};
  Assembly run = Assemble(" MLIB 'TWO/X'\n MLIB 'ONE/X'\n M\n N\n", files);
  EXPECT_EQ(CodeItems(run.object), (std::vector<std::string>{"B0001", "B0003"}));
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});
}

// Every MLIB put its prefix in front again, so N declarations of one library made every unknown
// opcode try N member files. A prefix is kept once, moved to the front: the order a copy in front
// would give, with nothing tried twice.
TEST(MacroLibraries, APrefixDeclaredAgainIsKeptOnceAtTheFront) {
  ScratchFolder folder;
  Assembler as;
  for (const char* prefix : {"LIB/M", "LIB/N", "LIB/M", "LIB/M", "OTHER"}) DeclareLibrary(as, prefix);
  EXPECT_EQ(as.module.libraries, (std::vector<std::string>{"OTHER", "LIB/M", "LIB/N"}));
}

TEST(MacroLibraries, PrefixRules) {
  struct Case {
    const char* prefix;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"LIB", true},          {"LIB/M", true},      {"A/B/C/D/E/F/G/H", true},
      {"ABCDEFGH/X", true},   {"A/B/C/D/E/F/G/H/I", false}, {"ABCDEFGHI", false},
      {"1LIB", false},        {"LIB//M", false},    {"LIB/1", false},
      {"/LIB", false},        {"", false},          {"LIB/", false},
  };
  for (const Case& c : cases) {
    Assembly run = Assemble(std::string(" MLIB '") + c.prefix + "'\n");
    EXPECT_EQ(Diagnostics(run.listing),
              c.valid ? std::vector<std::string>{} : std::vector<std::string>{"INVALID LIBRARY PREFIX"})
        << c.prefix;
  }
}

TEST(MacroLibraries, MembersThatAreNoMacro) {
  struct Case {
    const char* member;
    std::vector<std::string> diagnostics;
  };
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  const std::vector<Case> cases = {
      {" DATA 1\n", {"LIBRARY MEMBER IS NOT A MACRO", "INVALID OPCODE"}},
      {" $MACRO\n $END\n", {"LIBRARY MEMBER IS NOT A MACRO", "INVALID OPCODE"}},
      {"", {"LIBRARY MEMBER IS NOT A MACRO", "INVALID OPCODE"}},
      {"* only a comment\n", {"LIBRARY MEMBER IS NOT A MACRO", "INVALID OPCODE"}},
      {"M $MACRO\n DATA 1\n", {"LIBRARY MEMBER ENDS BEFORE $END", "INVALID OPCODE"}},
  };
  for (const Case& c : cases) {
    Assembly run = Assemble(" MLIB 'LIB'\nX M\n", {{"libm", c.member}});
    EXPECT_EQ(Diagnostics(run.listing), c.diagnostics) << c.member;
    EXPECT_EQ(CodeItems(run.object), std::vector<std::string>{}) << c.member;
  }
  // Bytes of every value: a clear diagnostic and a whole run.
  Assembly run = Assemble(" MLIB 'LIB'\n M\n NOP\n", {{"libm", binary}});
  EXPECT_EQ(Diagnostics(run.listing)[0], "LIBRARY MEMBER IS NOT A MACRO");
  EXPECT_EQ(CodeItems(run.object), std::vector<std::string>{"B7F80"});
  EXPECT_EQ(CheckRecords(run.object), "");
  // An incomplete member is not kept: the next call reads it again and fails again.
  Assembly twice = Assemble(" MLIB 'LIB'\n M\n M\n", {{"libm", "M $MACRO\n DATA 1\n"}});
  EXPECT_EQ(Diagnostics(twice.listing).size(), 4u);
  // A directory in the member's place is passed over for an older library.
  Assembly folder = Assemble(" MLIB 'OLD'\n MLIB 'LIB'\n M\n",
                             {{"libm/x", ""}, {"oldm", "M $MACRO\n DATA 4\n $END\n"}});
  EXPECT_EQ(CodeItems(folder.object), std::vector<std::string>{"B0004"});
}

// A member that never reaches its $END is read again at every call: its lines count toward the
// bound on what a module's calls read, as stored lines do.
TEST(MacroLibraries, AMemberReadAtEveryCallIsBounded) {
  std::string member = "BAD $MACRO\n";
  for (int i = 0; i < 20000; ++i) member += "* never ends\n";
  std::string source = " MLIB 'LIB'\n";
  for (int i = 0; i < 101; ++i) source += " BAD\n";
  Assembly run = Assemble(source, {{"libbad", member}});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.console.find("MACRO EXPANSIONS READ MORE THAN 2000000 LINES - PROGRAM HALTED\n"),
            std::string::npos);
  EXPECT_EQ(run.leftovers, std::vector<std::string>{});
}

TEST(MacroLibraries, AMemberMayDefineAnotherMacroAndKeepsTheCurrentLine) {
  Files files = {{"libfoo", "* BAR, not FOO\nBAR $MACRO P\n DATA :P:\n $END\n"}};
  Assembly run = Assemble(" MLIB 'LIB'\nL1 FOO 7\nL2 BAR 8\n DATA L1,L2\n", files);
  // FOO's line keeps its label and operands while the member passes through the line buffer.
  EXPECT_EQ(CodeItems(run.object), (std::vector<std::string>{"B0007", "B0008", "C0000", "C0001"}));
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});
}

TEST(MacroLibraries, MlistWithJunkLines) {
  std::string list = "\n   \nlac\n\x01\x02\xff junk\nSACL   and a comment\n";
  list += std::string(200, 'Z') + "\n";
  Assembly run = Assemble(" MLIB 'LIB'\n LAC 1\n SACL 1\n", {{"libmlist", list}});
  // Only SACL is a name the tables know; LAC stays an instruction, SACL reaches the library.
  EXPECT_EQ(Diagnostics(run.listing),
            (std::vector<std::string>{"OPCODES RE-DEFINED", "INVALID OPCODE"}));
  EXPECT_EQ(CodeItems(run.object), std::vector<std::string>{"B2001"});
}

// A member read during an expansion may redefine the macro being expanded; the expansion then
// runs past the end of the new definition, which the store reports.
TEST(MacroLibraries, RedefinitionDuringItsOwnExpansion) {
  Files files = {{"libfoo", "M $MACRO\n $END\n"}};
  Assembly run = Assemble("M $MACRO\n FOO\n DATA 1\n DATA 2\n $END\n MLIB 'LIB'\n M\n", files);
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{"MACRO PROGRAM ERROR 4"});
  EXPECT_EQ(CodeItems(run.object), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarn::testing
