// The text form of debug information: a file written by hand reads as the records it says, what is
// written reads back as the same records, and every kind of damage is refused with its line.
#include <gtest/gtest.h>

#include "debug_info/debug_info.h"
#include "testing/scratch_folder.h"

namespace quarn::debug_info {
namespace {

// A linked program of one module: two files, a word of each, and symbols of every kind.
constexpr std::string_view kLinkedText =
    "QUARN DEBUG INFORMATION 1\n"
    "LINKED 01-04-27 10:30:00 PROG.LOD\n"
    "SYMBOL START GLOBAL PROGRAM 0100 0 0\n"
    "MODULE 01-04-27 10:29:59 MAIN\n"
    "BASE PROGRAM 0100\n"
    "BASE COMMON:MY\\20COM 0200\n"
    "FILE 1 MAIN.ASM\n"
    "TEXT 1 1  COPY DEFS.CPY\n"
    "TEXT 1 2 START LAC  N    load \\5C count\n"
    "FILE 2 sub dir/DEFS.CPY\n"
    "TEXT 2 1 N    EQU  >12\n"
    "TEXT 2 2  DATA N\\09tab\n"
    "WORD 1 2 PROGRAM 0100 2012\n"
    "WORD 2 2 COMMON:MY\\20COM 0200 0012\n"
    "SYMBOL START LABEL PROGRAM 0100 1 2\n"
    "SYMBOL START DEF PROGRAM 0100 1 2\n"
    "SYMBOL N EQU ABSOLUTE 0012 2 1\n"
    "SYMBOL OUTER REF EXTERNAL 0000 0 0\n"
    "END\n";

// Builds by hand the records that kLinkedText spells out, with the escapes already decoded. Each
// list follows the order of the text's lines, because the writer emits lists in order and the
// tests compare whole values. A change to the text needs the same change here.
DebugInfo LinkedProgram() {
  Module main;
  main.identifier = "MAIN";
  main.stamp = {"01-04-27", "10:29:59"};
  main.bases = {{{SectionKind::Program, ""}, 0x0100}, {{SectionKind::Common, "MY COM"}, 0x0200}};
  // One blank separates the line number from the source text, so the second blank in "TEXT 1 1
  // COPY" belongs to the source line and leads " COPY DEFS.CPY".
  main.files = {{"MAIN.ASM", {" COPY DEFS.CPY", "START LAC  N    load \\ count"}},
                {"sub dir/DEFS.CPY", {"N    EQU  >12", " DATA N\ttab"}}};
  // Files and lines count from 1, so the first word comes from the second line of MAIN.ASM.
  main.words = {{1, 2, {SectionKind::Program, ""}, 0x0100, 0x2012},
                {2, 2, {SectionKind::Common, "MY COM"}, 0x0200, 0x0012}};
  main.symbols = {{"START", SymbolKind::Label, {SectionKind::Program, ""}, 0x0100, 1, 2},
                  {"START", SymbolKind::Def, {SectionKind::Program, ""}, 0x0100, 1, 2},
                  {"N", SymbolKind::Equ, {SectionKind::Absolute, ""}, 0x0012, 2, 1},
                  {"OUTER", SymbolKind::Ref, {SectionKind::External, ""}, 0, 0, 0}};
  DebugInfo info;
  info.linked = true;
  info.loadFile = "PROG.LOD";
  info.stamp = {"01-04-27", "10:30:00"};
  info.globals = {{"START", SymbolKind::Global, {SectionKind::Program, ""}, 0x0100, 0, 0}};
  info.modules = {main};
  return info;
}

TEST(DebugInfoText, AHandWrittenFileReadsAsItsRecords) {
  DebugInfo info;
  std::string problem;
  ASSERT_TRUE(ParseDebugInfo(kLinkedText, info, problem)) << problem;
  EXPECT_EQ(info, LinkedProgram());
}

// Compares byte for byte against the fixed text. A round trip alone would miss a mistake that the
// writer and the reader share.
TEST(DebugInfoText, WritingGivesTheHandWrittenForm) { EXPECT_EQ(DebugInfoText(LinkedProgram()), kLinkedText); }

// Writes records that strain the separators and escapes, then parses the result and expects equal
// records, blanks and control characters included.
TEST(DebugInfoText, SeveralModulesAndOddCharactersComeBackUnchanged) {
  DebugInfo info;
  Module first;
  first.identifier = " ODD ID";  // IDT may hold blanks anywhere
  // The carriage return inside the second line goes out as \0D, so the reader cannot take it for
  // part of a line end. Trailing blanks and the line of blanks alone are written as they are and
  // must not be trimmed.
  first.files = {{"A.ASM", {"", "\x1A\r\x7F line  ", "   "}}};
  first.words = {{1, 3, {SectionKind::Data, ""}, 0xFFFF, 0}};
  first.symbols = {{"A\\B", SymbolKind::Label, {SectionKind::Common, "$BLANK"}, 1, 1, 1}};
  Module second;  // a module of the same source with nothing in it
  // The writer gives this module its MODULE line and no more, so that line alone must be enough to
  // bring it back.
  second.identifier = "NO$IDT";
  info.modules = {first, second};
  DebugInfo back;
  std::string problem;
  ASSERT_TRUE(ParseDebugInfo(DebugInfoText(info), back, problem)) << problem;
  EXPECT_EQ(back, info);
}

TEST(DebugInfoText, CarriageReturnLineEndsAreRead) {
  std::string text(kLinkedText);
  // Each insertion moves the line feed from at to at + 1, so the search resumes at at + 2.
  // Resuming any earlier would find the same line feed again and never finish.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
  DebugInfo info;
  std::string problem;
  ASSERT_TRUE(ParseDebugInfo(text, info, problem)) << problem;
  EXPECT_EQ(info, LinkedProgram());
}

// Each row replaces one line of the hand-written file (1-based) and names the fault reported.
struct Damage {
  int line;
  // Holds no line feed, since the one ending the replaced line stays in place.
  std::string_view replacement;
  // The whole message, line number included, is compared for equality.
  std::string_view problem;
};

// Some rows share a line because its fields fail in different ways. Line and file numbers of 0,
// below 0 or too large for 32 bits must all end as "no such source line" and not wrap round to a
// valid one.
const Damage kDamage[] = {
    {1, "QUARN DEBUG INFORMATION 2", "line 1: not debug information of this version"},
    {2, "LINKED 1-04-27 10:30:00 PROG.LOD", "line 2: bad date or time"},
    {3, "SYMBOL START LABEL PROGRAM 0100 0 0", "line 3: a module's symbol outside a module"},
    {4, "MODULE 01-04-27 10:29:59", "line 4: too few fields"},
    {5, "BASE EXTERNAL 0100", "line 5: bad section"},
    {6, "BASE PROGRAM 100", "line 6: bad address"},
    {7, "FILE 2 MAIN.ASM", "line 7: files are not numbered 1, 2, 3 in order"},
    {8, "TEXT 1 2  COPY DEFS.CPY", "line 8: lines are not in order"},
    {9, "TEXT 3 2 START", "line 9: no such file"},
    {11, "TEXT 2 1 bad \\4", "line 11: bad text"},
    {13, "WORD 3 2 PROGRAM 0100 2012", "line 13: no such source line"},
    {13, "WORD 0 0 PROGRAM 0100 2012", "line 13: no such source line"},
    {13, "WORD 1 2 PROGRAM 100 2012", "line 13: bad location or word"},
    {13, "WORD 1 2 PROGRAM 0100 20g2", "line 13: bad location or word"},
    {13, "WORD 1 2 CODE 0100 2012", "line 13: bad section"},
    {14, "WORD 2 2 COMMON: 0200 0012", "line 14: bad section"},
    {15, "SYMBOL START LOCAL PROGRAM 0100 1 2", "line 15: bad symbol kind"},
    {15, "SYMBOL START GLOBAL PROGRAM 0100 1 2", "line 15: a global symbol inside a module"},
    {16, "SYMBOL START DEF PROGRAM 0100 1 -2", "line 16: no such source line"},
    {17, "SYMBOL N EQU ABSOLUTE 0012 2 99999999999", "line 17: no such source line"},
    {18, "LINKED 01-04-27 10:30:00 PROG.LOD", "line 18: LINKED is not the first record"},
    {18, "SYMBOLS OUTER REF EXTERNAL 0000 0 0", "line 18: unknown record"},
    {19, "", "line 19: unknown record"},
};

// Damages a fresh copy of the text for each row, so every failure comes from a single changed
// line.
TEST(DebugInfoText, DamageIsRefusedWithItsLine) {
  for (const Damage& damage : kDamage) {
    std::string text(kLinkedText);
    std::size_t start = 0;
    for (int line = 1; line < damage.line; ++line) start = text.find('\n', start) + 1;
    // The length stops short of the line feed, so the later lines keep their numbers. An empty
    // replacement leaves an empty line.
    text.replace(start, text.find('\n', start) - start, damage.replacement);
    // The target starts out filled but without modules, so it differs both from a default value
    // and from what the text would give. Either clearing it or storing a partial result would show
    // in the last check.
    DebugInfo info = LinkedProgram();
    info.modules.clear();
    DebugInfo untouched = info;
    std::string problem;
    EXPECT_FALSE(ParseDebugInfo(text, info, problem)) << damage.replacement;
    EXPECT_EQ(problem, damage.problem) << damage.replacement;
    EXPECT_EQ(info, untouched) << "a refused file leaves nothing behind";
  }
}

TEST(DebugInfoText, ACutOrEmptyFileIsRefused) {
  // Kept in a named string because the table below holds views, which would dangle if they pointed
  // into a temporary.
  const std::string endTwice = std::string(kLinkedText) + "END\n";
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"", "empty"},
      {kLinkedText.substr(0, kLinkedText.size() - 4), "cut short (no END)"},
      {kLinkedText.substr(0, kLinkedText.find("MODULE")), "cut short (no END)"},
      {endTwice, "line 20: a record after END"},
  };
  for (const auto& [text, expected] : kCases) {
    DebugInfo info;
    std::string problem;
    EXPECT_FALSE(ParseDebugInfo(text, info, problem));
    EXPECT_EQ(problem, expected);
  }
}

// Covers the name derived from an output file, a round trip through a file, and the file name put
// in front of each problem.
TEST(DebugInfoFile, WrittenAndReadBesideTheOutput) {
  testing::ScratchFolder folder;
  EXPECT_EQ(DebugInfoFileName("PROG.MPO"), "PROG.QDB");
  // The full stop in the folder name does not start an extension.
  EXPECT_EQ(DebugInfoFileName("v1.2/prog"), "v1.2/prog.QDB");
  EXPECT_EQ(DebugInfoFileName("../out/prog.x.lod"), "../out/prog.QDB");
  IoError error;
  ASSERT_TRUE(WriteDebugInfoFile("PROG.QDB", LinkedProgram(), error)) << IoErrorText(error);
  DebugInfo info;
  std::string problem;
  // Reads by a lower-case name what was written under an upper-case one, so the case of the name
  // must not matter.
  ASSERT_TRUE(ReadDebugInfoFile("prog.qdb", info, problem)) << problem;
  EXPECT_EQ(info, LinkedProgram());
  ASSERT_TRUE(WriteWholeFile("BAD.QDB", "QUARN DEBUG INFORMATION 1\nWORD\n", error));
  EXPECT_FALSE(ReadDebugInfoFile("BAD.QDB", info, problem));
  EXPECT_EQ(problem, "BAD.QDB: line 2: too few fields");
  // There is no LINKED line here, so the otherwise well-formed BASE line must be refused.
  ASSERT_TRUE(WriteWholeFile("BAD.QDB", "QUARN DEBUG INFORMATION 1\nMODULE 01-01-80 00:00:00 M\nBASE DATA 0000\nEND\n", error));
  EXPECT_FALSE(ReadDebugInfoFile("BAD.QDB", info, problem));
  EXPECT_EQ(problem, "BAD.QDB: line 3: BASE outside a linked program");
  EXPECT_FALSE(ReadDebugInfoFile("GONE.QDB", info, problem));
  EXPECT_EQ(problem, "GONE.QDB: No such file or directory");
}

}  // namespace
}  // namespace quarn::debug_info
