// Reading object modules: the record tags, symbol scoping, libraries, sequential libraries and
// the messages for damaged input.
#include <gtest/gtest.h>

#include <cctype>

#include <fstream>
#include <sstream>

#include "linker/stream_items.h"
#include "linker/tests/linker_test_util.h"

namespace quarn::testing {
namespace {

// The task node's first segment is the one that holds the task's own modules. front() needs that
// list to be filled, so call this only after a control file with a TASK command has run.
int TaskSegment(const Linker& ln) { return ln.nodes[ln.task].segments.front(); }

// Names are held blank-filled to eight columns, so the argument is padded before the comparison.
// The first match in segment order wins. The pointer leads into the linker's own vectors and lasts
// only while they stay unchanged; null means no such module was loaded, which several tests check
// for.
const ModuleRecord* ModuleNamed(const Linker& ln, std::string_view name) {
  for (const Segment& segment : ln.segments)
    for (const ModuleRecord& module : segment.modules)
      if (module.name == Padded(name, 8)) return &module;
  return nullptr;
}

// The defined flag is part of the search because one name can have two entries at once, a
// definition in one phase and an open reference in a sibling. The result indexes ln.symbols, and
// -1 means there is no entry in that state.
int SymbolNamed(const Linker& ln, std::string_view name, bool defined) {
  for (std::size_t i = 0; i < ln.symbols.size(); ++i)
    if (ln.symbols[i].name == Padded(name, 6) && ln.symbols[i].defined == defined) return int(i);
  return -1;
}

// A module that defines `name` (program-relative 0) and references each of `references`.
std::string Definer(const std::string& name, const std::vector<std::string>& references = {}) {
  // The fields have fixed widths, eight columns for the module name and six for a symbol, so each
  // name is padded. A short name left as it is would pull the next item's tag into the name.
  std::string items = "K0001" + Padded(name, 8) + "50000" + Padded(name, 6);
  for (const std::string& reference : references) items += "40000" + Padded(reference, 6);
  return Module(name, {items + "A0000B0000"});
}

// A has the text header 0, so its length of 5 rounds to 6 and B starts at 6. B has the header K
// and keeps its 5, so C starts at the odd location 11, and C's single location brings the segment
// to 12.
TEST(LinkerReading, TextModulesRoundToEvenLengthsAndExtendedOnesDoNot) {
  ScratchFolder folder;
  folder.Write("a.mpo", Module("A", {"00005A       B0001B0002"}));
  folder.Write("b.mpo", Module("B", {"K0005B       A0000B0003"}));
  folder.Write("c.mpo", Module("C", {"K0001C       A0000B0004"}));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE a.mpo,b.mpo\nINCLUDE c.mpo\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  ASSERT_NE(ModuleNamed(ln, "C"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "A")->origin, 0);
  EXPECT_EQ(ModuleNamed(ln, "A")->length, 6);
  EXPECT_EQ(ModuleNamed(ln, "B")->origin, 6);
  EXPECT_EQ(ModuleNamed(ln, "C")->origin, 11);
  EXPECT_EQ(ModuleNamed(ln, "C")->number, 3);
  EXPECT_EQ(ModuleNamed(ln, "C")->date, "12-20-26");
  EXPECT_EQ(ModuleNamed(ln, "C")->time, "10:20:30");
  EXPECT_EQ(ModuleNamed(ln, "C")->creator, "ASMQUA");
  EXPECT_EQ(ln.segments[TaskSegment(ln)].length, 12);
  EXPECT_EQ(ln.outputHeader, 'K');
  // The lengths are 6, 5 and 1, and the size matches the longest.
  EXPECT_EQ(ln.moduleBufferSize, 6);
  // Text and extended modules count locations in different units: the map warns once.
  Linker mixed;
  std::string warned = RunControl(mixed, "TASK T\nINCLUDE a.mpo,b.mpo,c.mpo\nEND\n");
  EXPECT_NE(warned.find("WARNING - SEGMENT T MIXES TEXT AND EXTENDED MODULES"), std::string::npos);
  // The second search starts one past the first hit, so it finds only a repeat. With no first hit,
  // npos + 1 wraps to 0 and this check would pass as well, so the expectation before it is the one
  // that proves the warning was printed.
  EXPECT_EQ(warned.find("WARNING", warned.find("WARNING") + 1), std::string::npos);
}

// ADJUST n moves the next module up to a multiple of two to the power n. LONG ends at 0x12, so
// ADJUST 3 places NEXT at 0x18, the next multiple of 8.
TEST(LinkerReading, AdjustRoundsTheNextModulesOrigin) {
  ScratchFolder folder;
  folder.Write("long.mpo", Module("LONG", {"K0012LONG    A0000B0000"}));
  folder.Write("next.mpo", Module("NEXT", {"K0001NEXT    A0000B0000"}));
  struct Case {
    const char* control;
    int origin;
  };
  // The second case has no module before the ADJUST, and the origin expected is 8, not 0. In the
  // last two cases 0x12 already is a multiple of 1 and of 2, so NEXT follows LONG without a gap.
  const Case cases[] = {
      {"TASK T\nINCLUDE long.mpo\nADJUST 3\nINCLUDE next.mpo\nEND\n", 0x18},
      {"TASK T\nADJUST 3\nINCLUDE next.mpo\nEND\n", 8},
      {"TASK T\nINCLUDE long.mpo\nADJUST 0\nINCLUDE next.mpo\nEND\n", 0x12},
      {"TASK T\nINCLUDE long.mpo\nADJUST 1\nINCLUDE next.mpo\nEND\n", 0x12},
  };
  for (const Case& c : cases) {
    Linker ln;
    RunControl(ln, c.control);
    ASSERT_NE(ModuleNamed(ln, "NEXT"), nullptr) << c.control;
    EXPECT_EQ(ModuleNamed(ln, "NEXT")->origin, c.origin) << c.control;
  }
}

TEST(LinkerReading, AnAlignmentRecordShiftsTheModuleAtItsLoadAddress) {
  ScratchFolder folder;
  folder.Write("one.mpo", Module("ONE", {"K0003ONE     A0000B0000B0000B0000"}));
  // ONE fills locations 0 to 2, so TWO would start at 3. Its L item moves it up to 4, and the
  // skipped location counts in the segment's length: 4 + 2 = 6.
  folder.Write("two.mpo", Module("TWO", {"K0002TWO     L0002A0000B0000C0001"}));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE one.mpo,two.mpo\nEND\n");
  ASSERT_NE(ModuleNamed(ln, "TWO"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "TWO")->origin, 4);
  EXPECT_EQ(ln.segments[TaskSegment(ln)].length, 6);
}

// X is 5 in ONE and 7 in TWO, both in the task's node. The line about it has an arrow but no
// message number, so the count stays 0 and the closing warnings total is not printed.
TEST(LinkerReading, ASecondDefinitionInOneNodeIsListedButNotCounted) {
  ScratchFolder folder;
  folder.Write("one.mpo", Module("ONE", {"K0001ONE     60005X     A0000B0000"}));
  folder.Write("two.mpo", Module("TWO", {"K0001TWO     60007X     A0000B0000"}));
  Linker ln;
  std::string map = RunControl(ln, "TASK T\nINCLUDE one.mpo,two.mpo\nEND\n");
  EXPECT_NE(map.find("INCLUDE one.mpo,two.mpo\n"
                     "----->SYMBOL X      IN MODULE   2 HAS ALREADY BEEN DEFINED IN MODULE   1.\n"),
            std::string::npos)
      << map;
  EXPECT_EQ(ln.messageCount, 0);
  EXPECT_EQ(map.find("NUMBER OF WARNINGS"), std::string::npos);
}

// A and B are both at level 1, so neither sees the other's X and no duplicate is told. C at level
// 2 hangs below B, the phase opened last at level 1, and looks upward from there.
TEST(LinkerReading, SiblingPhasesDefineTheSameNameIndependently) {
  ScratchFolder folder;
  folder.Write("one.mpo", Module("ONE", {"K0001ONE     60005X     A0000B0000"}));
  folder.Write("two.mpo", Module("TWO", {"K0001TWO     60007X     A0000B0000"}));
  folder.Write("use.mpo", Module("USE", {"K0001USE     40000X     A0000E00000000"}));
  Linker ln;
  std::string map =
      RunControl(ln, "TASK T\nPHASE 1 A\nINCLUDE one.mpo\nPHASE 1 B\nINCLUDE two.mpo\n"
                     "PHASE 2 C\nINCLUDE use.mpo\nEND\n");
  EXPECT_EQ(map.find("----->SYMBOL"), std::string::npos) << map;
  // The reference in C, below B, finds B's definition, the newest visible one.
  int used = -1;
  // The loop has no break, so the last referenced entry for X is kept. The value 7 then tells B's
  // definition from A's, which is 5.
  for (std::size_t i = 0; i < ln.symbols.size(); ++i)
    if (ln.symbols[i].name == "X     " && ln.symbols[i].referenced) used = int(i);
  ASSERT_GE(used, 0);
  EXPECT_TRUE(ln.symbols[used].defined);
  EXPECT_EQ(ln.values[ln.symbols[used].object], 7);
}

// The second TASK T goes back to the root after phase A has been read, so DEF joins the root when
// A's reference to Z already exists. The phases B and C are siblings, which gives the opposite
// case for W.
TEST(LinkerReading, AReferenceFromBelowMovesUpToTheDefiningNode) {
  ScratchFolder folder;
  folder.Write("ref.mpo", Module("REF", {"K0001REF     40000Z     A0000E00000000"}));
  folder.Write("def.mpo", Module("DEF", {"K0001DEF     60009Z     A0000B0000"}));
  folder.Write("other.mpo", Module("OTHER", {"K0001OTHER   40000W     A0000E00000000"}));
  folder.Write("wdef.mpo", Module("WDEF", {"K0001WDEF    60003W     A0000B0000"}));
  Linker ln;
  RunControl(ln, "TASK T\nPHASE 1 A\nINCLUDE ref.mpo\nTASK T\nINCLUDE def.mpo\n"
                 "PHASE 1 B\nINCLUDE other.mpo\nPHASE 1 C\nINCLUDE wdef.mpo\nEND\n");
  int z = SymbolNamed(ln, "Z", true);
  ASSERT_GE(z, 0);
  EXPECT_TRUE(ln.symbols[z].referenced);
  EXPECT_EQ(ln.symbols[z].segment, TaskSegment(ln));
  // The open entry from A must be gone once the root defines Z. If it stayed, the map would list Z
  // as unresolved although it has a value.
  EXPECT_EQ(SymbolNamed(ln, "Z", false), -1);
  // A sibling's definition does not resolve B's reference.
  int w = SymbolNamed(ln, "W", false);
  ASSERT_GE(w, 0);
  EXPECT_TRUE(ln.symbols[w].referenced);
  // W therefore has two entries, B's open reference and C's definition, each under its own phase.
  EXPECT_GE(SymbolNamed(ln, "W", true), 0);
}

// REPLACE stands ahead of the INCLUDE because the renaming is done while a module is read. OLD
// never gets an entry, NEW takes its value of 4, and KEEP, which the command does not name, is
// left as it was.
TEST(LinkerReading, ReplacementsRenameSymbolsAsTheyAreRead) {
  ScratchFolder folder;
  folder.Write("m.mpo", Module("M", {"K0001M       60004OLD   60006KEEP  A0000B0000"}));
  Linker ln;
  RunControl(ln, "REPLACE OLD(NEW)\nTASK T\nINCLUDE m.mpo\nEND\n");
  EXPECT_EQ(SymbolNamed(ln, "OLD", true), -1);
  int renamed = SymbolNamed(ln, "NEW", true);
  ASSERT_GE(renamed, 0);
  EXPECT_EQ(ln.values[ln.symbols[renamed].object], 4);
  EXPECT_GE(SymbolNamed(ln, "KEEP", true), 0);
}

// An INCLUDE without a file name takes the object text from the control file's next lines, up to
// the line that begins with the marker.
TEST(LinkerReading, InlineModulesEndAtTheirMarkerLine) {
  ScratchFolder folder;
  std::string inlineModule = Module("INL", {"K0002INL     60001INSIDEA0000B0001B0002"});
  Linker ln;
  std::string map = RunControl(ln, "TASK T\nINCLUDE\n" + inlineModule + "/* end\nNOAUTO\nEND\n");
  EXPECT_EQ(ln.messageCount, 0) << map;
  EXPECT_NE(ModuleNamed(ln, "INL"), nullptr);
  // NOAUTO comes after the marker, so the cleared flag proves that reading went back to commands
  // there.
  EXPECT_FALSE(ln.autocall);
  // Without its marker the module takes the rest of the file, and the commands find none.
  Linker cut;
  // The text is cut before its first colon, so the marker and the END command are both absent. The
  // module still counts as loaded, and the one message is for the control file ending too early.
  RunControl(cut, "TASK T\nINCLUDE\n" + inlineModule.substr(0, inlineModule.find(':')));
  EXPECT_NE(ModuleNamed(cut, "INL"), nullptr);
  EXPECT_TRUE(cut.fatal);
  EXPECT_EQ(cut.messageCount, 1);
}

// PAD is 0x10 long, so with PROGRAM >100 the module GO starts at 0x110 and its entry record 20002
// gives 0x112. LATE brings another entry record, 10123, which does not replace the first.
TEST(LinkerReading, EntryRecordsAndTheEntrySymbol) {
  ScratchFolder folder;
  folder.Write("pad.mpo", Module("PAD", {"K0010PAD     A0000B0000"}));
  folder.Write("go.mpo", Module("GO", {"K0004GO      50002START A0000B0000", "20002"}));
  folder.Write("late.mpo", Module("LATE", {"K0001LATE    A0000B0000", "10123"}));
  Linker ln;
  RunControl(ln, "TASK T\nPROGRAM >100\nINCLUDE pad.mpo,go.mpo,late.mpo\nEND\n");
  EXPECT_EQ(ln.entryPoint, 0x112);
  EXPECT_FALSE(ln.entryRelocatable);
  Linker named;
  RunControl(named, "TASK T\nENTRY START\nINCLUDE pad.mpo,go.mpo\nEND\n");
  // Without PROGRAM the same place is 0x10 + 2 = 0x12, and it stays relocatable. START and GO's
  // own entry record both point there.
  EXPECT_EQ(named.entryPoint, 0x12);
  EXPECT_TRUE(named.entryRelocatable);
  Linker missing;
  std::string map = RunControl(missing, "TASK T\nENTRY NOSUCH\nINCLUDE pad.mpo\nEND\n");
  EXPECT_NE(map.find("\nENTRY SYMBOL NOSUCH NOT FOUND.\n"), std::string::npos) << map;
}

// ---- Damaged input ----

struct DamageCase {
  // This also becomes the test's name once blanks and hyphens are dropped, so two cases must not
  // differ in those alone.
  const char* what;
  std::string object;
  std::vector<std::string> lines;   // the map lines after the INCLUDE line
};

class LinkerDamage : public ::testing::TestWithParam<DamageCase> {};

// The map is compared from the echoed INCLUDE line to its very end, so an extra message fails the
// test as surely as a lost one. The termination line is added here because every case ends with
// it.
TEST_P(LinkerDamage, EndsTheRunWithItsMessages) {
  ScratchFolder folder;
  folder.Write("bad.mpo", GetParam().object);
  Linker ln;
  std::string map = RunControl(ln, "TASK T\nINCLUDE bad.mpo\nEND\n");
  std::string expected = "INCLUDE bad.mpo\n";
  for (const std::string& line : GetParam().lines) expected += line + "\n";
  expected += "**** ABNORMAL LINKER TERMINATION \n";
  std::size_t at = map.find("INCLUDE bad.mpo\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(map.substr(at), expected) << GetParam().what;
  EXPECT_TRUE(ln.aborted);
}

// The map shows a bad record as a full 80-column card, trailing blanks included. resize fills a
// short text and would cut a longer one.
std::string Padded80(std::string text) {
  text.resize(80, ' ');
  return text;
}

// The "!" line points at the tag that was refused. In the first case the header and name take 13
// columns and A0000 five more, so 18 blanks put the mark below the Q; in the text module the 9
// follows the name directly, after 13. With no header the first column itself is wrong and the
// mark has no blanks before it. The case with E0001 fails because X is the module's only reference
// and has number 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkerDamage,
    ::testing::Values(
        DamageCase{"unknown tag", "K0001BAD     A0000Q0000F" + std::string(48, ' ') + "BAD    1\n",
                   {"1 ---->UNEXPECTED TAG CHR(0051) = 'Q'",
                    Padded80("K0001BAD     A0000Q0000F" + std::string(48, ' ') + "BAD    1"),
                    std::string(18, ' ') + "!",
                    "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}},
        DamageCase{"extended tag in a text module",
                   "00002TXT     90100B0000F" + std::string(48, ' ') + "TXT    1\n",
                   {"1 ---->UNEXPECTED TAG CHR(0039) = '9'",
                    Padded80("00002TXT     90100B0000F" + std::string(48, ' ') + "TXT    1"),
                    std::string(13, ' ') + "!",
                    "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}},
        // Items up to column 73 and no "F": the blank after them is the tag. A record whose
        // column 72 is taken is not shown.
        DamageCase{"record without its end", "K0001LONG    " + std::string(60, 'B') + "\n",
                   {"1 ---->UNEXPECTED TAG CHR(0020) = ' '",
                    "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}},
        DamageCase{"no end-of-module record", Record("K0001CUT     A0000B0000", "CUT", 1),
                   {"1 ---->PC ERROR >64.", "2 ---->THE INPUT OBJECT MODULE HAS BEEN DAMAGED",
                    "3 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}},
        DamageCase{"forced load with a word", Module("U", {"K0001U       U0001OTHER A0000B0000"}),
                   {"1 ---->THE INPUT OBJECT MODULE HAS BEEN DAMAGED",
                    "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}},
        DamageCase{"reference number beyond the list",
                   Module("E", {"K0001E       40000X     A0000E00010000"}),
                   {"1 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}},
        DamageCase{"common number never declared",
                   Module("N", {"K0001N       A0000N00050002"}),
                   {"1 ---->THE INPUT OBJECT MODULE HAS BEEN DAMAGED",
                    "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}},
        DamageCase{"no header", Module("H", {"A0000B0000"}),
                   {"1 ---->UNEXPECTED TAG CHR(0041) = 'A'",
                    Padded80(Record("A0000B0000", "H", 1).substr(0, 80)), "!",
                    "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
      // Test names may hold only letters, digits and underscores, so each word is joined with a
      // capital: "no end-of-module record" becomes NoEndOfModuleRecord.
      std::string name;
      bool upper = true;
      for (char c : std::string_view(info.param.what)) {
        // The cast matters because isalnum and toupper are undefined for a negative char other
        // than EOF.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
          upper = true;
          continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
      }
      return name;
    });

TEST(LinkerDamageChecks, AWrongChecksumIsAccepted) {
  ScratchFolder folder;
  std::string module = Module("SUM", {"K0001SUM     A0000B1234"});
  // The offset of 6 passes the five characters of B1234 and the checksum's one-character tag, so
  // only its four digits are overwritten and the record keeps its length.
  module.replace(module.find("B1234") + 6, 4, "0000");
  folder.Write("sum.mpo", module);
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE sum.mpo\nEND\n");
  EXPECT_FALSE(ln.aborted);
  EXPECT_EQ(ln.messageCount, 0);
}

TEST(LinkerDamageChecks, TooManySymbolsEndTheRun) {
  ScratchFolder folder;
  std::vector<std::string> records{"K0001MANY    A0000B0000"};
  // Each item is 11 characters, a five-character tag and value and a six-character name, so five
  // fill 55 columns of a record. The 1100 distinct names go past the symbol limit, but the test
  // does not fix where that limit lies.
  for (int i = 0; i < 1100; i += 5) {
    std::string items;
    for (int k = i; k < i + 5; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "S%05d", k % 100000);
      items += std::string("60000") + name;
    }
    records.push_back(items);
  }
  folder.Write("many.mpo", Module("MANY", records));
  Linker ln;
  std::string map = RunControl(ln, "TASK T\nINCLUDE many.mpo\nEND\n");
  // Here the termination line follows the message directly, without the "FATAL ERROR DETECTED"
  // line that damaged input gets.
  EXPECT_NE(map.find("1 ---->TOO MANY SYMBOLS HAVE BEEN DEFINED.\n**** ABNORMAL LINKER TERMINATION \n"),
            std::string::npos);
  EXPECT_TRUE(ln.aborted);
}

// ---- The record streams ----

TEST(LinkerStreams, ItemsAreOffsetByTheirModulesPlace) {
  // ONE takes two program locations and three data locations. In TWO, C0001 becomes 1 + 2 = 3 and
  // T0000 becomes 0 + 3 = 3; likewise %0003 moves by the program offset to 5 and #0001 by the data
  // offset to 4.
  ScratchFolder folder;
  folder.Write("one.mpo", Module("ONE", {"K0002ONE     M0003$DATA 0000A0000B0000B0000"}));
  folder.Write("two.mpo", Module("TWO", {"K0002TWO     M0001$DATA 0000A0000C0001T0000S0000T0000",
                                         "%0003007F#0001007F"}));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE one.mpo,two.mpo\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  std::string items;
  for (const Stream& stream : ln.streams) {
    std::string_view rest = stream.bytes;
    std::string_view item;
    // Each call takes one item off the front of rest, which is only a view, so the stream itself
    // is not changed. An empty rest afterwards shows that the loop stopped at the end of the bytes
    // and not at an item it could not read.
    while (NextStreamItem(rest, item)) {
      items += item[0];
      // A "!" item is told apart by its second character, so both are kept. Of the others, the
      // items that carry a relocated word or a chain show that word, while A and B show just their
      // tag.
      if (item[0] == '!') items += item[1];
      if (item[0] == 'C' || item[0] == 'T' || item[0] == 'S' || item[0] == '%' || item[0] == '#')
        items += Hex4(StreamWord(item, 1));
      items += ' ';
    }
    EXPECT_TRUE(rest.empty());
    items += "| ";
  }
  // TWO starts at 2 in the program and at 3 in the data section.
  EXPECT_EQ(items,
            "!O !L !P !D !0 K A B B K A C0003 T0003 | "
            "!O !L !P !D S0003 T0003 %0005 #0004 !: | ");
}

// T is reopened after phase A, yet both of its streams must come out before A's. Each stream adds
// its segment's first letter, and the one that closes a module adds the module's first letter in
// brackets, so T's end appears once, after its second stream.
TEST(LinkerStreams, EachSegmentsChainsComeTogetherAndEndItsModule) {
  ScratchFolder folder;
  folder.Write("t.mpo", Module("T1", {"K0001T1      A0000B0001"}));
  folder.Write("a.mpo", Module("A1", {"K0001A1      A0000B0002"}));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE t.mpo\nPHASE 1 A\nINCLUDE a.mpo\nTASK T\nINCLUDE t.mpo\nEND\n");
  std::string order;
  for (const Stream& stream : ln.streams) {
    order += ln.segments[stream.segment].name.substr(0, 1);
    std::string_view bytes = stream.bytes;
    // A closing item is ten bytes, "!:" and an eight-column name. The size is tested first because
    // a shorter stream would make the unsigned subtraction wrap and substr throw.
    if (bytes.size() >= 10 && bytes.substr(bytes.size() - 10, 2) == "!:")
      order += "(" + std::string(bytes.substr(bytes.size() - 8, 1)) + ")";
  }
  EXPECT_EQ(order, "TT(T)A(A)");
}

// ---- Libraries ----

TEST(LinkerLibraries, AutocallBringsInMembersAndSecondaryReferencesWait) {
  // SUB is wanted by an ordinary reference, which starts a library search. SOFT has a V item,
  // which does not, so its member stays out although the library holds it, and no message is
  // counted for it.
  ScratchFolder folder;
  folder.Write("main.mpo", Module("MAIN", {"K0001MAIN    40000SUB   V0000SOFT  A0000B0000"}));
  folder.Write("lib/sub", Definer("SUB"));
  folder.Write("lib/soft", Definer("SOFT"));
  Linker ln;
  RunControl(ln, "LIBRARY lib/\nTASK T\nINCLUDE main.mpo\nEND\n");
  ASSERT_NE(ModuleNamed(ln, "SUB"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "SUB")->label, "LIBRARY,  ");
  EXPECT_EQ(ModuleNamed(ln, "SUB")->library, "1 ");
  EXPECT_EQ(ModuleNamed(ln, "SOFT"), nullptr);
  EXPECT_EQ(SymbolNamed(ln, "SOFT", true), -1);
  EXPECT_EQ(ln.messageCount, 0);
  Linker off;
  RunControl(off, "LIBRARY lib/\nNOAUTO\nTASK T\nINCLUDE main.mpo\nEND\n");
  EXPECT_EQ(ModuleNamed(off, "SUB"), nullptr);
}

TEST(LinkerLibraries, LibrariesAreTriedInTheOrderDeclared) {
  ScratchFolder folder;
  // Nothing is written under first/, yet it still takes number 1, so SUB is found in library 2.
  // The member in third/ has the module name OTHER, which makes a wrong choice of library visible.
  folder.Write("main.mpo", Module("MAIN", {"K0001MAIN    40000SUB   A0000B0000"}));
  folder.Write("second/sub", Definer("SUB"));
  folder.Write("third/sub", Module("OTHER", {"K0001OTHER   50000SUB   A0000B0000"}));
  Linker ln;
  RunControl(ln, "LIBRARY first/,second/\nLIBRARY third/\nTASK T\nINCLUDE main.mpo\nEND\n");
  ASSERT_NE(ModuleNamed(ln, "SUB"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "SUB")->library, "2 ");
  EXPECT_EQ(ModuleNamed(ln, "OTHER"), nullptr);
}

// MAIN wants L1 and each member wants the next, so a further module is needed only after the one
// before it has been read. The last member also refers onward, to a name that has no member.
void WriteChain(const ScratchFolder& folder, int levels) {
  folder.Write("main.mpo", Module("MAIN", {"K0001MAIN    40000L1    A0000B0000"}));
  for (int level = 1; level <= levels; ++level) {
    std::string name = "L" + std::to_string(level);
    std::vector<std::string> next;
    if (level < levels + 1) next.push_back("L" + std::to_string(level + 1));
    folder.Write("lib/" + name, Definer(name, next));
  }
}

// One cycle brings in one level of the chain. Nine levels leave the tenth cycle with nothing to
// load, and the search ends quietly. With ten the last cycle still loads a member and the limit is
// reported, and with eleven L11 is never read.
TEST(LinkerLibraries, TenSearchCyclesAreTheLimit) {
  struct Case {
    int levels;        // members in the library; the last one still refers one level deeper
    int loaded;
    bool limit;
  };
  for (Case c : {Case{9, 9, false}, Case{10, 10, true}, Case{11, 10, true}}) {
    ScratchFolder folder;
    WriteChain(folder, c.levels);
    Linker ln;
    std::string map = RunControl(ln, "LIBRARY lib/\nTASK T\nINCLUDE main.mpo\nEND\n");
    int loaded = 0;
    for (int level = 1; level <= 11; ++level)
      if (ModuleNamed(ln, "L" + std::to_string(level)) != nullptr) ++loaded;
    EXPECT_EQ(loaded, c.loaded) << c.levels;
    EXPECT_EQ(map.find("INTERNAL LINKER ERROR IN AUTOCALL") != std::string::npos, c.limit)
        << c.levels;
  }
}

// NOAUTO keeps the closing library search out, so whatever gets loaded came from SEARCH. Inside a
// phase it makes a single pass: L1 comes in, but the L2 that L1 wants does not.
TEST(LinkerLibraries, SearchRunsNowAndOnlyOnceBelowTheTask) {
  ScratchFolder folder;
  WriteChain(folder, 3);
  folder.Write("phase.mpo", Module("PH", {"K0001PH      40000L1    A0000B0000"}));
  Linker ln;
  RunControl(ln, "NOAUTO\nTASK T\nPHASE 1 P\nINCLUDE phase.mpo\nSEARCH lib/\nEND\n");
  EXPECT_NE(ModuleNamed(ln, "L1"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "L2"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "L1")->label, "SEARCH,   ");
  Linker task;
  // In the task the passes go on until L3 is in. SEARCH without a name uses the libraries declared
  // by LIBRARY.
  RunControl(task, "NOAUTO\nLIBRARY lib/\nTASK T\nINCLUDE main.mpo\nSEARCH\nEND\n");
  EXPECT_NE(ModuleNamed(task, "L3"), nullptr);
}

// A U item loads a member by name even when no symbol refers to it, and a name in brackets on
// INCLUDE asks the libraries for a member too. The label shows which of the two brought a module
// in. NONE has no member, which costs one numbered message but does not stop the link.
TEST(LinkerLibraries, ForcedLoadsAndMemberRequests) {
  ScratchFolder folder;
  folder.Write("main.mpo", Module("MAIN", {"K0001MAIN    U0000FORCE U0000NONE  A0000B0000"}));
  folder.Write("lib/force", Definer("FORCE"));
  folder.Write("lib/memb", Definer("MEMB"));
  Linker ln;
  std::string map = RunControl(ln, "LIBRARY lib/\nTASK T\nINCLUDE main.mpo,(MEMB)\nEND\n");
  ASSERT_NE(ModuleNamed(ln, "FORCE"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "FORCE")->label, "FORCED,   ");
  ASSERT_NE(ModuleNamed(ln, "MEMB"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "MEMB")->label, "INCLUDE,  ");
  EXPECT_NE(map.find("1 ---->CAN'T INCLUDE MEMBER NONE.\n"), std::string::npos) << map;
  EXPECT_EQ(ln.messageCount, 1);
}

// LOOP defines no symbol, so loading it leaves nothing in the symbol table to show that its
// request was met. The request itself has to be remembered, or it would be made again each time
// LOOP was read. The two modules are MAIN and LOOP.
TEST(LinkerLibraries, AMemberThatAsksForItselfIsAskedForOnce) {
  ScratchFolder folder;
  folder.Write("main.mpo", Module("MAIN", {"K0001MAIN    U0000LOOP  A0000B0000"}));
  folder.Write("lib/loop", Module("LOOP", {"K0001LOOP    U0000LOOP  A0000B0000"}));
  Linker ln;
  RunControl(ln, "LIBRARY lib/\nTASK T\nINCLUDE main.mpo\nEND\n");
  EXPECT_FALSE(ln.aborted);
  EXPECT_EQ(ln.segments[TaskSegment(ln)].modules.size(), 2u);
  // Two members asking for each other, neither defining its own name, come in once each.
  folder.Write("lib/ping", Module("PING", {"K0001PING    U0000PONG  A0000B0000"}));
  folder.Write("lib/pong", Module("PONG", {"K0001PONG    U0000PING  A0000B0000"}));
  folder.Write("pair.mpo", Module("PAIR", {"K0001PAIR    U0000PING  A0000B0000"}));
  Linker pair;
  RunControl(pair, "LIBRARY lib/\nTASK T\nINCLUDE pair.mpo\nEND\n");
  EXPECT_FALSE(pair.aborted);
  // PAIR, PING and PONG make three.
  EXPECT_EQ(pair.segments[TaskSegment(pair)].modules.size(), 3u);
}

// ---- Sequential libraries ----

std::string Directory(const std::vector<std::string>& records) {
  // The directory opens with a record that begins with 0 and closes with a colon line. The object
  // modules follow after it in the same file.
  std::string text = "0SEQLIB\n";
  for (const std::string& record : records) text += record + "\n";
  return text + ":\n";
}

// An FI record names a module and the FE records after it list its entries, with a comma between
// them and a semicolon after the last. MAIN wants only BETA2, so ALPHA is passed over.
TEST(LinkerSequential, LinksOnlyTheModulesThatResolveSomething) {
  ScratchFolder folder;
  folder.Write("main.mpo", Module("MAIN", {"K0001MAIN    40000BETA2 A0000B0000"}));
  std::string library = Directory({"FI    ALPHA", "FE     ALPHA1,     ALPHA2;", "FI    BETA",
                                   "FE     BETA1 ,     BETA2 ;"});
  library += Module("ALPHA", {"K0001ALPHA   50000ALPHA1A0000B0000"});
  library += Module("BETA", {"K0002BETA    50000BETA1 50001BETA2 A0000B0000B0000"});
  folder.Write("seq.lib", library);
  Linker ln;
  // The second FIND has nothing left to resolve. It must neither load BETA again nor register the
  // file twice, hence two modules and one sequential library below.
  RunControl(ln, "NOAUTO\nTASK T\nINCLUDE main.mpo\nFIND seq.lib\nFIND seq.lib\nEND\n");
  EXPECT_EQ(ln.messageCount, 0);
  EXPECT_EQ(ModuleNamed(ln, "ALPHA"), nullptr);
  ASSERT_NE(ModuleNamed(ln, "BETA"), nullptr);
  EXPECT_EQ(ModuleNamed(ln, "BETA")->label, "FIND,     ");
  EXPECT_EQ(ModuleNamed(ln, "BETA")->library, "1 ");
  EXPECT_EQ(ln.segments[TaskSegment(ln)].modules.size(), 2u);
  ASSERT_EQ(ln.sequentials.size(), 1u);
  ASSERT_EQ(ln.sequentials[0].directory.size(), 2u);
  EXPECT_EQ(ln.sequentials[0].directory[1].name, "BETA    ");
  // Entry names are kept at six columns, so the blank before the comma belongs to the name.
  EXPECT_EQ(ln.sequentials[0].directory[1].entries,
            (std::vector<std::string>{"BETA1 ", "BETA2 "}));
}

TEST(LinkerSequential, DamagedDirectoriesEndTheRun) {
  struct Case {
    std::string library;
  };
  const Case cases[] = {
      {"XSEQ\n:\n"},                          // first record must begin with "0"
      {"0SEQ\nFI    A\n"},                    // no ":" before the end of the file
      {"0SEQ\nFI    A\nBAD\n:\n"},            // a record not beginning with "F"
      {"0SEQ\nFI    A\nFE     A1    .\n:\n"},  // an entry followed by neither "," nor ";"
  };
  // Every case gives the same two messages, numbered 1 and 2, so nothing else was counted before
  // the damage was found.
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.Write("seq.lib", c.library);
    Linker ln;
    std::string map = RunControl(ln, "TASK T\nFIND seq.lib\nEND\n");
    EXPECT_NE(map.find("1 ---->THE INPUT OBJECT MODULE HAS BEEN DAMAGED\n"
                       "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *\n"
                       "**** ABNORMAL LINKER TERMINATION \n"),
              std::string::npos)
        << c.library << map;
  }
}

// ---- Modules the assembler wrote ----

TEST(LinkerAssemblerModules, PlacesTheAssemblersModulesOneAfterTheOther) {
  ScratchFolder folder;
  // The fixtures are copied into the scratch folder because the INCLUDE command names them without
  // a path.
  for (const char* name : {"prog.mpo", "sub.mpo"}) {
    std::ifstream in(std::string(QUARN_SOURCE_DIR "/linker/tests/fixtures/") + name);
    std::stringstream text;
    text << in.rdbuf();
    folder.Write(name, text.str());
  }
  Linker ln;
  std::string map = RunControl(ln, "TASK PROG\nPROGRAM >100\nINCLUDE prog.mpo,sub.mpo\nEND\n");
  EXPECT_EQ(ln.messageCount, 0) << map;
  // PROG is six words long and starts the program section; SUB follows it.
  int start = SymbolNamed(ln, "START", true);
  int sub = SymbolNamed(ln, "SUB", true);
  ASSERT_GE(start, 0);
  ASSERT_GE(sub, 0);
  EXPECT_EQ(ln.values[ln.symbols[start].object], 0x100);
  // Locations are counted in words here, so six words put SUB at 0x106. PROGRAM fixes the load
  // address, which is why the symbol is flagged absolute and the entry point is not relocatable.
  EXPECT_EQ(ln.values[ln.symbols[sub].object], 0x106);
  EXPECT_TRUE(ln.absoluteFlags[ln.symbols[sub].object]);
  EXPECT_EQ(ln.entryPoint, 0x100);
  EXPECT_FALSE(ln.entryRelocatable);
  EXPECT_EQ(ModuleNamed(ln, "PROG")->date, "12-20-26");
}

}  // namespace
}  // namespace quarn::testing
