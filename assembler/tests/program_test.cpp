// Whole assemblies compared with files written by hand: the listing, the object module and the
// console of a module that shows every value-field form, and the run-level behaviours (several
// modules, COPY levels, pages, the dialogue, the exit status).
#include <gtest/gtest.h>

#include <algorithm>

#include "assembler/assembler.h"
#include "assembler/tests/harness.h"
#include "testing/console_capture.h"

namespace quarn::testing {
namespace {

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(AssemblerProgram, ListingObjectAndConsoleOfEveryValueForm) {
  Assembly run = Assemble(ReadFixture("forms.asm"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.listing, ReadFixture("forms.lst"));
  EXPECT_EQ(MaskChecksums(run.object), ReadFixture("forms.mpo"));
  EXPECT_EQ(CheckRecords(run.object), "");
  EXPECT_EQ(run.console, ReadFixture("forms.console"));
}

TEST(AssemblerProgram, SmallestModuleGivesTheDocumentedRecords) {
  Assembly run = Assemble(" IDT 'TEST'\n NOP\n END\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = LinesOf(run.object);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 23), "K0001TEST    A0000B7F80");
  EXPECT_EQ(lines[0].substr(72), "TEST   1");
  EXPECT_EQ(lines[1].substr(72), "TEST   2");
  EXPECT_EQ(CheckRecords(run.object), "");
  EXPECT_NE(run.listing.find("NO ERRORS, NO WARNINGS\n"), std::string::npos);
}

// Items never cross column 66: an 11-column item that would end at 67 opens the next record.
TEST(AssemblerProgram, RecordsCloseBeforeAnItemWouldPassColumn66) {
  // K(13) + A(5) + 8 words (40) = 58 columns used: a "4" item at 59 would end at 69.
  Assembly run = Assemble(" REF E\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n NOP\n");
  std::vector<std::string> lines = LinesOf(run.object);
  EXPECT_EQ(lines[0].substr(0, 24), "K000ANO$IDT  40000E     ");
  EXPECT_EQ(CheckRecords(run.object), "");
  for (const std::string& line : lines) {
    if (line[0] == ':') continue;
    std::size_t seven = line.find_last_not_of(' ', 71) - 5;
    EXPECT_LE(seven, 66u) << line;
  }
  // 13 + 11 + 5 + 10 * 5 = 79 > 66: the tenth NOP goes to the second record.
  EXPECT_EQ(lines[1].substr(0, 5), "B7F80");
  EXPECT_EQ(lines[0].substr(72), "NO$IDT 1");
  EXPECT_EQ(lines[2].substr(72), "NO$IDT 3");
}

TEST(AssemblerProgram, TwoModulesGiveTwoObjectModulesAndSummaries) {
  const std::string first = " IDT 'ONE'\n OPTION SYMT\n DEF G\n REF R\nG NOP\n DSEG\nD DATA R\n END G\n";
  const std::string second = " IDT 'TWO'\n CSEG 'C1'\nC BSS 2\n CEND\n LAC C\nU DATA W\n";
  Assembly both = Assemble(first + second);
  Assembly alone1 = Assemble(first);
  Assembly alone2 = Assemble(second);
  // Carried through the summary file, each module comes out as it does on its own.
  EXPECT_EQ(both.object, alone1.object + alone2.object);
  EXPECT_EQ(CheckRecords(both.object), "");
  EXPECT_EQ(CountOf(both.console, " Error"), 2);
  EXPECT_NE(both.console.find("   0 Errors      0 Warnings\n"), std::string::npos);
  EXPECT_NE(both.console.find("   1 Error       0 Warnings\n"), std::string::npos);
  EXPECT_EQ(both.leftovers, std::vector<std::string>{});
  EXPECT_EQ(CountOf(both.listing, "NO ERRORS, NO WARNINGS"), 1);
  EXPECT_EQ(CountOf(both.listing, "THE FOLLOWING SYMBOLS ARE UNDEFINED\n  W     \n"), 1);
  // every module begins on a new page; page numbers run on through the run
  EXPECT_NE(both.listing.find("\fTWO     "), std::string::npos);
  EXPECT_NE(both.listing.find("PAGE 0002"), std::string::npos);
  EXPECT_EQ(both.status, 1);
}

TEST(AssemblerProgram, CopyLevelsCarryMarkersAndTheirOwnLineNumbers) {
  Assembly run = Assemble(" NOP\n COPY inner.asm\n COPY inner.asm\n NOP\n",
                          {{"inner.asm", " NOP\n FOO\n"}});
  std::vector<std::string> lines = LinesOf(run.listing);
  std::vector<std::string> expected = {
      " 0001 0000 7F80   NOP",
      " 0002             COPY inner.asm",
      "A0001 0001 7F80   NOP",
      "A0002             FOO",
      " *********  INVALID OPCODE                  ",
      " 0003             COPY inner.asm",
      "B0001 0002 7F80   NOP",
      "B0002             FOO",
      " *********  INVALID OPCODE                  ",
      "LAST ERROR AT A0002",
      " 0004 0003 7F80   NOP",
      "0002 ERRORS, 0000 WARNINGS, LAST ERROR AT B0002",
  };
  ASSERT_GE(lines.size(), 3 + expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), expected);
}

// A file that copies itself, directly or through another, is refused: with two COPY lines it
// would otherwise be read 2 to the power of 10 times.
TEST(AssemblerProgram, CopyOfAnOpenFileIsRefused) {
  Assembly run = Assemble(" COPY self.asm\n", {{"self.asm", " NOP\n COPY SELF.ASM\n COPY self.asm\n"}});
  EXPECT_EQ(CountOf(run.listing, "COPY FILE OPEN ERROR"), 2);
  EXPECT_EQ(CountOf(run.listing, "7F80"), 1);
  Assembly loop = Assemble(" COPY a.asm\n", {{"a.asm", " COPY b.asm\n"}, {"b.asm", " COPY a.asm\n"}});
  EXPECT_EQ(Diagnostics(loop.listing), std::vector<std::string>{"COPY FILE OPEN ERROR"});
  EXPECT_NE(loop.listing.find("B0001             COPY a.asm"), std::string::npos);
  // ten copied files may be open at once; the eleventh COPY fails
  std::vector<std::pair<std::string, std::string>> chain;
  for (int i = 1; i <= 11; ++i)
    chain.push_back({"f" + std::to_string(i) + ".asm", " COPY f" + std::to_string(i + 1) + ".asm\n"});
  Assembly deep = Assemble(" COPY f1.asm\n", chain);
  EXPECT_EQ(Diagnostics(deep.listing), std::vector<std::string>{"COPY FILE OPEN ERROR"});
  EXPECT_NE(deep.listing.find("J0001             COPY f11.asm\n *********  COPY FILE OPEN ERROR"),
            std::string::npos);
  Assembly missing = Assemble(" COPY nothere.asm\n COPY\n");
  EXPECT_EQ(Diagnostics(missing.listing),
            (std::vector<std::string>{"COPY FILE OPEN ERROR", "COPY FILENAME MISSING"}));
  // An endless device would be read for ever.
  Assembly endless = Assemble(" COPY /dev/zero\n");
  EXPECT_EQ(Diagnostics(endless.listing), std::vector<std::string>{"COPY FILE OPEN ERROR"});
  // The old listing and object that this run replaces would grow into the new ones at every run.
  for (const char* output : {"t.lst", "t.mpo"}) {
    Assembly own = Assemble(std::string(" COPY ") + output + "\n NOP\n END\n",
                            {{output, " NOP\n NOP\n"}}, "T,T,T");
    EXPECT_EQ(Diagnostics(own.listing), std::vector<std::string>{"COPY FILE OPEN ERROR"}) << output;
    EXPECT_EQ(CountOf(own.listing, "7F80"), 1) << output;
  }
}

// A page holds 3 heading lines and 57 more; the 58th line opens page 2 after a form feed.
TEST(AssemblerProgram, PagesBreakAfterSixtyLines) {
  std::string source;
  for (int i = 0; i < 58; ++i) source += " NOP\n";
  Assembly run = Assemble(source);
  std::vector<std::string> lines = LinesOf(run.listing);
  ASSERT_GT(lines.size(), 61u);
  EXPECT_EQ(lines[59], " 0057 0038 7F80   NOP");
  EXPECT_EQ(lines[60].substr(0, 9), "\fNO$IDT  ");
  EXPECT_EQ(lines[61].substr(50), "               PAGE 0002");
  EXPECT_EQ(lines[63], " 0058 0039 7F80   NOP");
  EXPECT_EQ(CountOf(run.listing, "\f"), 1);

  // a diagnostic line that finds the page full opens the next one too
  std::string warned;
  for (int i = 0; i < 56; ++i) warned += " NOP\n";
  warned += " LAC 200\n";
  std::vector<std::string> pages = LinesOf(Assemble(warned).listing);
  ASSERT_GT(pages.size(), 63u);
  EXPECT_EQ(pages[59], " 0057 0038 2048   LAC 200");
  EXPECT_EQ(pages[60].substr(0, 1), "\f");
  EXPECT_EQ(pages[63], " *********  WARNING - VALUE TRUNCATED       ");
}

TEST(AssemblerProgram, UnlistedLinesStillShowTheirDiagnostics) {
  Assembly run = Assemble(" UNL\n NOP\n LAC 200\n LIST\n NOP\n");
  std::vector<std::string> lines = LinesOf(run.listing);
  std::vector<std::string> expected = {
      " 0003 0001 2048   LAC 200",
      " *********  WARNING - VALUE TRUNCATED       ",
      " 0005 0002 7F80   NOP",
      "NO ERRORS, 0001 WARNINGS",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), expected);
  EXPECT_NE(run.console.find("             3     LAC 200"), std::string::npos);
}

TEST(AssemblerProgram, TwelveDiagnosticsOnALineShowTen) {
  Assembly run = Assemble(" DATA ,,,,,,,,,,,\n");
  EXPECT_EQ(Diagnostics(run.listing).size(), 10u);
  EXPECT_NE(run.listing.find("0010 ERRORS, 0000 WARNINGS"), std::string::npos);
  EXPECT_EQ(CodeItems(run.object).size(), 12u);
}

TEST(AssemblerProgram, CrossReferenceListsSymbolsInNameOrder) {
  Assembly run = Assemble(" OPTION XREF\nB NOP\nA1 DATA A,B\nA EQU 5\n DSEG\nD DATA A1\n DEND\n"
                          " REF E\n SREF S\n DATA E,S,Q\n");
  std::size_t at = run.listing.find("LABEL    VALUE   DEFN   REFERENCES");
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> lines = LinesOf(run.listing.substr(run.listing.find('\n', at) + 2));
  std::vector<std::string> expected = {
      "A        0005    0004    0003",
      "A1       0001'   0003    0006",
      "B        0000'   0002    0003",
      "D        0000\"   0006  ",
      "E         REF    0008    0010",
      "Q        UNDF            0010",
      "S        SREF    0009    0010",
  };
  EXPECT_EQ(lines, expected);
}

TEST(AssemblerProgram, ManyReferencesContinueNinePerLine) {
  std::string source = " OPTION X\nL NOP\n";
  for (int i = 0; i < 10; ++i) source += " DATA L\n";
  Assembly run = Assemble(source);
  std::size_t at = run.listing.find("L        0000'   0002  ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(run.listing.substr(at),
            "L        0000'   0002    0003  0004  0005  0006  0007  0008  0009  0010  0011\n" +
                std::string(23, ' ') + "  0012\n");
}

struct DialogueCase {
  const char* tail;
  const char* input;
  const char* prompts;  // what the console shows after the banner
  const char* source;
  const char* listing;
  const char* object;
};

TEST(AssemblerProgram, FileNameDialogue) {
  const DialogueCase cases[] = {
      {"", "\n\n\n",
       "Source File [NUL.ASM]: \nListing File [NUL.LST]: \nObject File [NUL.MPO]: \n", "NUL.ASM",
       "NUL.LST", "NUL.MPO"},
      {"PROG", "\n\n", "Listing File [PROG.LST]: \nObject File [PROG.MPO]: \n", "PROG.ASM",
       "PROG.LST", "PROG.MPO"},
      {"PROG;", "", "", "PROG.ASM", "PROG.LST", "PROG.MPO"},
      {"PROG,,X", "", "", "PROG.ASM", "NUL.LST", "X.MPO"},
      {"PROG,,", "\n", "Object File [NUL.MPO]: \n", "PROG.ASM", "NUL.LST", "NUL.MPO"},
      {"prog.src", "\n\n", "Listing File [PROG.LST]: \nObject File [PROG.MPO]: \n", "PROG.SRC",
       "PROG.LST", "PROG.MPO"},
      {"", ".X\nA B C\n",
       "Source File [NUL.ASM]: .X\ninvalid character encountered: .\nSource File [NUL.ASM]: A B C\n",
       "A.ASM", "B.LST", "C.MPO"},
      {"A B.L", "O\n", "Object File [B.MPO]: O\n", "A.ASM", "B.L", "O.MPO"},
      {"A", "", "Listing File [A.LST]: \nObject File [A.MPO]: \n", "A.ASM", "A.LST", "A.MPO"},
  };
  for (const DialogueCase& c : cases) {
    Assembler as;
    ConsoleCapture keyboard(c.input);
    keyboard.Attach(as.console);
    RunFileDialogue(as, c.tail);
    EXPECT_EQ(keyboard.Output(), c.prompts) << c.tail;
    EXPECT_EQ(as.sourceName, c.source) << c.tail;
    EXPECT_EQ(as.listingName, c.listing) << c.tail;
    EXPECT_EQ(as.objectName, c.object) << c.tail;
  }
}

// A path is a name: "./" and dotted folders reach the file; a name the dialogue cannot read in the
// command tail ends the run before any file is touched, instead of assembling a default.
TEST(AssemblerProgram, PathsInTheCommandTail) {
  Assembly dotted = Assemble(" END\n", {}, "./T;");
  EXPECT_EQ(dotted.status, 0);
  EXPECT_FALSE(dotted.listing.empty());
  Assembly unreadable = Assemble(" END\n", {}, ".T;");
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_NE(unreadable.console.find("invalid character encountered: .\n"), std::string::npos);
  EXPECT_EQ(unreadable.leftovers, std::vector<std::string>{});
  Assembly tooLong = Assemble(" END\n", {}, std::string(256, 'a') + ";");
  EXPECT_EQ(tooLong.status, 2);
  EXPECT_NE(tooLong.console.find("file name too long (at most 255 characters)"), std::string::npos)
      << tooLong.console;
}

TEST(AssemblerProgram, MissingSourceStopsWithStatusTwoAndNoWorkFiles) {
  Assembly run = Assemble("", {}, "NOTHERE;");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.console.find("Unable to open NOTHERE.ASM\n"), std::string::npos);
  EXPECT_EQ(run.leftovers, std::vector<std::string>{});
}

// An output that cannot be created stops the run before anything is written: no object file, no
// scratch file, no work file is left behind.
TEST(AssemblerProgram, UncreatableOutputStopsWithStatusTwo) {
  Assembly run = Assemble(" NOP\n", {}, "T,NODIR/X,T");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.console.find("NODIR/X.LST"), std::string::npos);
  EXPECT_EQ(run.object, "");
  EXPECT_EQ(run.leftovers, std::vector<std::string>{});
}

// Two of the three names may reach one file; the run would then put its listing or object in the
// place of the source or of the other output. It stops before writing anything instead.
TEST(AssemblerProgram, OutputNamingTheSourceOrTheOtherOutputIsRefused) {
  struct Case {
    const char* tail;
    const char* message;
  };
  const Case refused[] = {
      {"T.ASM,T.ASM,T", "Listing File T.ASM would overwrite the Source File\n"},
      {"T,T,T.ASM", "Object File T.ASM would overwrite the Source File\n"},
      {"T,T.MPO,T", "Object File T.MPO would overwrite the Listing File\n"},
      {"T,$TEMP.DAT,NUL", "Listing File $TEMP.DAT is a work file of the assembler\n"},
      {"T,NUL,$nlib.dat", "Object File $NLIB.DAT is a work file of the assembler\n"},
  };
  for (const Case& c : refused) {
    Assembly run = Assemble(" NOP\n END\n", {}, c.tail);
    EXPECT_EQ(run.status, 2) << c.tail;
    EXPECT_NE(run.console.find(c.message), std::string::npos) << c.tail << "\n" << run.console;
    EXPECT_EQ(run.source, " NOP\n END\n") << c.tail;
    EXPECT_EQ(run.listing, "") << c.tail;
    EXPECT_EQ(run.leftovers, std::vector<std::string>{}) << c.tail;
  }
  // A source under a work file's name would be emptied at the start and deleted at the end.
  for (const char* work : {"$temp.dat", "$nlib.dat"}) {
    Assembly run = Assemble("", {{work, " NOP\n END\n"}}, std::string(work) + ",T,T");
    EXPECT_EQ(run.status, 2) << work;
    EXPECT_NE(run.console.find(" is a work file of the assembler\n"), std::string::npos)
        << run.console;
    EXPECT_EQ(run.files, std::vector<std::string>{" NOP\n END\n"}) << work;
    EXPECT_EQ(run.leftovers, std::vector<std::string>{}) << work;
  }
  // A missing source is still reported as such, whatever the other names.
  Assembly missing = Assemble("", {}, "NOTHERE,NOTHERE.ASM,T");
  EXPECT_NE(missing.console.find("Unable to open NOTHERE.ASM\n"), std::string::npos);
  // The null device may take both outputs.
  Assembly discarded = Assemble(" NOP\n END\n", {}, "T,NUL,NUL");
  EXPECT_EQ(discarded.status, 0);
  EXPECT_NE(discarded.console.find("   0 Errors      0 Warnings\n"), std::string::npos);
}

TEST(AssemblerProgram, WorkPacketLimitIsFatal) {
  Assembler as;
  ConsoleCapture console;
  console.Attach(as.console);
  EXPECT_TRUE(RequestWorkPacket(as, 16384));
  EXPECT_FALSE(as.fatal);
  EXPECT_FALSE(RequestWorkPacket(as, 0x4001));
  EXPECT_EQ(console.Output(),
            "ERROR IN NEW$ GETTING PACKET OF LENGTH 4001\nERROR DETECTED PROGRAM HALTED\n");
  EXPECT_TRUE(as.fatal);
}

// Whatever the bytes, the run ends in diagnostics: NUL bytes, CR LF, long lines, no final line end.
TEST(AssemblerProgram, AnyBytesEndInDiagnostics) {
  std::string binary;
  for (int i = 0; i < 512; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  const std::string sources[] = {
      binary,
      std::string(" NOP\r\n LAC 5\r\n", 14),
      std::string(5000, 'A') + "\n" + std::string(" LAC ") + std::string(4000, '(') + "\n",
      std::string("\0\0 NOP\n\0", 8),
      " NOP",
  };
  for (const std::string& source : sources) {
    Assembly run = Assemble(source);
    EXPECT_NE(run.status, 2);
    EXPECT_EQ(CheckRecords(run.object), "");
  }
  Assembly crlf = Assemble(sources[1]);
  EXPECT_EQ(CodeItems(crlf.object), (std::vector<std::string>{"B7F80", "B2005"}));
  Assembly last = Assemble(" NOP");
  EXPECT_EQ(CodeItems(last.object), std::vector<std::string>{"B7F80"});
}

}  // namespace
}  // namespace quarn::testing
