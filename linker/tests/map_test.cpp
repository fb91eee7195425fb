// The map: its paging, the link map's tables and the whole program run on files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "linker/tests/linker_test_util.h"

namespace quarn::testing {
namespace {

// The page header at the first second of 1980 (the first DOS date), with its page number.
std::string Header(int page) {
  std::string number = std::to_string(page);
  return "PC/Kavrillon Family Linker v2.2 84.121 01/01/80  00:00:00             PAGE" +
         std::string(4 - number.size(), ' ') + number + "\n";
}

class LinkerMap : public EpochTest {};

TEST_F(LinkerMap, PagesBreakAfterTheSetNumberOfLines) {
  ScratchFolder folder;
  std::string control = "TASK T\nPAGE 16\n";
  for (int i = 0; i < 20; ++i) control += ";c\n";
  Linker ln;
  std::string map = RunControl(ln, control + "END\n");
  std::string comments11, comments9;
  for (int i = 0; i < 11; ++i) comments11 += ";c\n";
  for (int i = 0; i < 9; ++i) comments9 += ";c\n";
  // Sixteen lines to a page, the header included; the link map starts on a page of its own.
  std::string expected = Header(1) + "COMMAND LIST\n\nTASK T\nPAGE 16\n" + comments11 + "\f" +
                         Header(2) + comments9 + "END\n" + "\f" + Header(3) + "LINK MAP\n\n";
  EXPECT_EQ(map.substr(0, expected.size()), expected);
}

// Without the module table the link map starts on the page the command list left off, so its
// header lines can meet a page break: a line already begun ends before the break, and a line begun
// at the top of a page still ends.
TEST_F(LinkerMap, APageBreakInTheMapHeaderKeepsEveryLineWhole) {
  struct Case {
    int comments;
    std::string expected;   // from the END line on
  };
  const std::string rest = "LINKED OUTPUT FILE = NUL.LOD\n\nLIST FILE = NUL.MAP\n\n"
                           "OUTPUT FORMAT = ASCII\n\n"
                           "PHASE 0     T         MODULE  ORIGIN = 0000    LENGTH = 0000\n";
  const Case cases[] = {
      // END on line 12: the control-file line is the page's sixteenth and last.
      {5, "END\n\nLINK MAP\n\nCONTROL FILE = NUL.CTL\n\f" + Header(2) + rest},
      // END on line 13: the page breaks after the blank line below LINK MAP.
      {6, "END\n\nLINK MAP\n\n\f" + Header(2) + "CONTROL FILE = NUL.CTL\n\n" + rest},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::string control = "NOMAP\nPAGE 16\nTASK T\n";
    for (int i = 0; i < c.comments; ++i) control += ";\n";
    Linker ln;
    std::string map = RunControl(ln, control + "END\n");
    std::size_t end = map.find("END\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(map.substr(end, c.expected.size()), c.expected) << c.comments;
  }
}

TEST_F(LinkerMap, NomapKeepsHeadingsAndUnresolvedReferencesOnly) {
  ScratchFolder folder;
  folder.Write("m.mpo", Module("M", {"K0002M       40000X     60001ABS   A0000B0000B0000"}));
  Linker ln;
  std::string map = RunControl(ln, "NOMAP\nTASK T\nINCLUDE m.mpo\nEND\n");
  std::string expected =
      "END\n"
      "\n"
      "LINK MAP\n\n"
      "CONTROL FILE = NUL.CTL\n\n"
      "LINKED OUTPUT FILE = NUL.LOD\n\n"
      "LIST FILE = NUL.MAP\n\n"
      "OUTPUT FORMAT = ASCII\n\n"
      "PHASE 0     T         MODULE  ORIGIN = 0000    LENGTH = 0002\n"
      "                   U N R E S O L V E D   R E F E R E N C E S\n"
      " X              1\n"
      "\n\n"
      "LENGTH OF REGION FOR TASK             = 0002\n"
      "\n"
      "NUMBER OF UNRESOLVED REFERENCES       =    1\n"
      "\n";
  ASSERT_NE(map.find("END\n"), std::string::npos);
  EXPECT_EQ(map.substr(map.find("END\n")), expected);
}

TEST_F(LinkerMap, DefinitionsGoFourToALine) {
  ScratchFolder folder;
  folder.Write("m.mpo", Module("M", {"K0001M       60001A1    60002A2    60003A3    60004A4    ",
                                     "60005A5    40000A3    A0000B0000"}));
  Linker ln;
  std::string map = RunControl(ln, "NOPAGE\nTASK T\nINCLUDE m.mpo\nEND\n");
  EXPECT_NE(map.find("*A1      0001*  1   *A2      0002*  1    A3      0003*  1   *A4      0004*  1\n"
                     "*A5      0005*  1\n"),
            std::string::npos)
      << map;
}

TEST_F(LinkerMap, ANameWantedBeforeItsDefinitionIsMarked) {
  ScratchFolder folder;
  folder.Write("use.mpo", Module("USE", {"K0001USE     40000LATER A0000E00000000"}));
  folder.Write("def.mpo", Module("DEF", {"K0001DEF     50000LATER A0000B0000"}));
  Linker ln;
  std::string map = RunControl(ln, "NOPAGE\nTASK T\nINCLUDE use.mpo,def.mpo\nEND\n");
  EXPECT_NE(map.find("\n LATER []0001   2\n"), std::string::npos) << map;
}

TEST_F(LinkerMap, ACommonPastTheTopOfMemoryMakesTheProgramTooLong) {
  ScratchFolder folder;
  folder.Write("m.mpo", Module("M", {"K0001M       M0020BIG   0001A0000B0000"}));
  Linker ln;
  std::string map = RunControl(ln, "NOPAGE\nTASK T\nCOMMON >FFF0 BIG\nINCLUDE m.mpo\nEND\n");
  std::size_t table = map.find("COMMON    NO   ORIGIN    LENGTH\n\nBIG        1    FFF0*     0020\n"
                               "\n2 ---->ADDRESS SPACE HAS OVERFLOWED IN THIS MODULE.\n");
  EXPECT_NE(table, std::string::npos) << map;
  EXPECT_NE(map.find("3 ---->PROGRAM LENGTH EXCEEDS >10000 BYTES.\n\n\n"
                     "NUMBER OF WARNINGS MESSAGES PRINTED   =    3\n"),
            std::string::npos)
      << map;
  EXPECT_EQ(map.find("LENGTH OF REGION"), std::string::npos);
}

TEST_F(LinkerMap, NopageSeparatesSegmentsWithBlankLines) {
  ScratchFolder folder;
  folder.Write("a.mpo", Module("A", {"K0001A       50000A     A0000B0000"}));
  folder.Write("b.mpo", Module("B", {"K0001B       A0000B0000"}));
  Linker ln;
  std::string map = RunControl(ln, "NOPAGE\nTASK T\nINCLUDE a.mpo\nPHASE 1 P\nINCLUDE b.mpo\nEND\n");
  EXPECT_EQ(map.find('\f'), std::string::npos);
  EXPECT_NE(map.find("*A       0000   1\n\n\n\nPHASE 1     P         MODULE  ORIGIN = 0001"),
            std::string::npos)
      << map;
}

// ---- The whole program ----

struct ProgramRun {
  int status = -1;
  std::string console;
};

// `shell` runs first in the shell that starts the linker (a file-size limit, say).
ProgramRun RunLinker(const std::string& arguments, const std::string& input = "",
                     const std::string& shell = "") {
  std::string command = shell + "printf '" + input + "' | SOURCE_DATE_EPOCH=315532800 " QUARN_BINARY_DIR
                        "/linker/quarnbnd " + arguments + " > console.txt 2>errors.txt";
  int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST_F(LinkerMap, TheProgramWritesTheWholeMap) {
  ScratchFolder folder;
  folder.Write("prog.ctl", "; demo\nLIBRARY lib/\nTASK DEMO\nINCLUDE main.mpo\nEND\n");
  folder.Write("main.mpo",
               Module("MAIN", {"K0003MAIN    M0002$DATA 000040000SUB   50001START ",
                               "A0000B1234E00000000B0000S0000B0001B0002", "20001"}));
  folder.Write("lib/sub", Module("SUB", {"K0002SUB     50000SUB   40000MISSNGA0000B0001B0002"}));
  ProgramRun run = RunLinker("prog\\;");
  EXPECT_EQ(run.status, 1);  // MISSNG stays unresolved
  EXPECT_EQ(folder.Read("console.txt"), "PC/Kavrillon Family Linker v2.2 84.121  \n");
  EXPECT_EQ(folder.Read("errors.txt"), "quarnbnd: unresolved references: MISSNG; see PROG.MAP\n");
  // MAIN's words, the entry at the end of its chain, its data at 5, then SUB, which the library
  // search brought in after MAIN's chains had closed, at 3.
  EXPECT_EQ(folder.Read("prog.lod"),
            Record("K0007DEMO    A0000B1234C0003B000020001A0005B0001B0002A0003B0001", "DEMO", 1) +
                Record("B0002", "DEMO", 2) + LoadEndRecord("DEMO", 3));
  std::string dates = "   12-20-26   10:20:30   ASMQUA";
  std::string expected =
      Header(1) +
      "COMMAND LIST\n"
      "\n"
      "; demo\n"
      "LIBRARY lib/\n"
      "TASK DEMO\n"
      "INCLUDE main.mpo\n"
      "END\n"
      "\f" + Header(2) +
      "LINK MAP\n"
      "\n"
      "CONTROL FILE = PROG.CTL\n"
      "\n"
      "LINKED OUTPUT FILE = PROG.LOD\n"
      "\n"
      "LIST FILE = PROG.MAP\n"
      "\n"
      "OUTPUT FORMAT = ASCII\n"
      "\n"
      "LIBRARIES\n"
      "\n"
      "NO   ORGANIZATION   PATHNAME\n"
      "\n"
      "1    RANDOM         lib/\n"
      "\n"
      "\n"
      "\f" + Header(3) +
      "\n"
      "PHASE 0     DEMO      MODULE  ORIGIN = 0000    LENGTH = 0007     ENTRY = 0001\n"
      "\n"
      "MODULE    NO   ORIGIN    LENGTH      TYPE         DATE       TIME     CREATOR\n"
      "\n"
      "MAIN       1    0000      0003     INCLUDE   " + dates + "\n"
      "$DATA      1    0005      0002\n"
      "SUB        2    0003      0002     LIBRARY,  " + dates + "\n"
      "\n\n\n\n"
      "                             D E F I N I T I O N S\n"
      "\n"
      " NAME    VALUE NO    NAME    VALUE NO    NAME    VALUE NO    NAME    VALUE NO\n"
      "\n"
      "*START   0001   1    SUB     0003   2\n"
      "\n\n\n\n"
      "                   U N R E S O L V E D   R E F E R E N C E S\n"
      "\n\n"
      " MISSNG         2\n"
      "\n\n"
      "LENGTH OF REGION FOR TASK             = 0007\n"
      "\n"
      "NUMBER OF UNRESOLVED REFERENCES       =    1\n"
      "\n"
      "NUMBER OF RECORDS FOR MODULE DEMO     =    3\n"
      "\n"
      "TOTAL CARDS PRINTED                   =    3\n"
      "\n"
      "**** LINKING COMPLETED    01/01/80  00:00:00\n";
  EXPECT_EQ(folder.Read("prog.map"), expected);
}

// Outputs that pass the file-size limit cannot be written: neither is left behind, half-written
// or under a scratch name, and the run ends with status 2.
TEST_F(LinkerMap, OutputsThatCannotBeWrittenAreNotLeftBehind) {
  ScratchFolder folder;
  std::string control;
  for (int i = 0; i < 120; ++i) control += "; a comment line long enough to take the map past the limit\n";
  folder.Write("big.ctl", control + "TASK BIG\nPROGRAM >0\nINCLUDE big.mpo\nEND\n");
  std::vector<std::string> records{"K03C0BIG     A0000"};
  for (int record = 0; record < 80; ++record) records.push_back(std::string(60, '\0'));
  for (std::string& items : records)
    if (items[0] == '\0') {
      items.clear();
      for (int word = 0; word < 12; ++word) items += "B1234";
    }
  folder.Write("big.mpo", Module("BIG", records));
  ProgramRun run = RunLinker("big big big", "", "trap '' XFSZ; ulimit -f 4; ");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(folder.Read("console.txt").find("File too large"), std::string::npos);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"big.ctl", "big.mpo", "console.txt", "errors.txt"}));
}

// A load file that cannot be opened or written is told on standard error as well as in the map: with
// the map on NUL it would be nowhere else.
TEST_F(LinkerMap, ALoadFileThatCannotBeWrittenIsToldOnStandardError) {
  ScratchFolder folder;
  folder.Write("prog.ctl", "TASK T\nEND\n");
  const std::string device = folder.FullDevice();
  ASSERT_FALSE(device.empty());
  ASSERT_EQ(symlink(device.c_str(), "full.lod"), 0);
  ASSERT_EQ(mkdir("dir.lod", 0777), 0);
  const struct {
    const char* load;
    const char* errors;
  } cases[] = {
      {"full", "quarnbnd: FULL.LOD: No space left on device\n"},
      {"dir", "quarnbnd: DIR.LOD: Is a directory\n"},
  };
  for (const auto& each : cases) {
    ProgramRun run = RunLinker(std::string("prog nul ") + each.load);
    EXPECT_EQ(run.status, 2) << each.load;
    EXPECT_EQ(folder.Read("errors.txt"), each.errors);
  }
}

// A link that leaves references unresolved fails, and standard error names them (ten at most) and
// the map, which lists them all as before.
TEST_F(LinkerMap, UnresolvedReferencesFailTheLinkAndAreNamed) {
  const struct {
    int references;
    const char* errors;
  } cases[] = {
      {2, "quarnbnd: unresolved references: R01, R02; see PROG.MAP\n"},
      {10, "quarnbnd: unresolved references: R01, R02, R03, R04, R05, R06, R07, R08, R09, R10; "
           "see PROG.MAP\n"},
      {12, "quarnbnd: unresolved references: R01, R02, R03, R04, R05, R06, R07, R08, R09, R10 and 2 "
           "more; see PROG.MAP\n"},
  };
  for (const auto& each : cases) {
    ScratchFolder folder;
    folder.Write("prog.ctl", "TASK T\nINCLUDE m.mpo\nEND\n");
    std::vector<std::string> records{"K0001M       A0000B7F80"};
    for (int number = 1; number <= each.references; ++number) {
      char reference[24];  // room for any int, so the compiler sees no truncation
      std::snprintf(reference, sizeof reference, "40000R%02d   ", number);
      records.emplace_back(reference);
    }
    folder.Write("m.mpo", Module("M", records));
    ProgramRun run = RunLinker("prog\\;");
    EXPECT_EQ(run.status, 1) << each.references;
    EXPECT_EQ(folder.Read("errors.txt"), each.errors);
    char count[48];
    std::snprintf(count, sizeof count, "NUMBER OF UNRESOLVED REFERENCES       =%5d\n", each.references);
    EXPECT_NE(folder.Read("prog.map").find(count), std::string::npos) << each.references;
  }
}

TEST_F(LinkerMap, AMissingControlFileEndsTheRunAbnormally) {
  ScratchFolder folder;
  ProgramRun run = RunLinker("absent out out");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(folder.Read("console.txt"),
            "PC/Kavrillon Family Linker v2.2 84.121  \n**** ABNORMAL LINKER TERMINATION \n");
  EXPECT_EQ(folder.Read("errors.txt"), "quarnbnd: ABSENT.CTL: No such file or directory\n");
  EXPECT_EQ(folder.Read("out.map"),
            "\nPC/Kavrillon Family Linker v2.2 84.121  \n*****  CONTROL FILE NOT FOUND *****\n"
            "\n\n**** ABNORMAL LINKER TERMINATION \n");
}

TEST_F(LinkerMap, AFatalRunEndsWithTheFatalLineAndStatusOne) {
  ScratchFolder folder;
  folder.Write("x.ctl", "TASK T\n");
  ProgramRun run = RunLinker("", "x\\n\\n\\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder.Read("console.txt"),
            "PC/Kavrillon Family Linker v2.2 84.121  \nControl File [NUL.CTL]: x\n"
            "Map File [X.MAP]: \nLoad File [X.LOD]: \n");
  EXPECT_EQ(folder.Read("errors.txt"), "quarnbnd: 1 error, 0 warnings; see X.MAP\n");
  EXPECT_EQ(folder.Read("x.map"),
            Header(1) + "COMMAND LIST\n\nTASK T\n1 ---->PREMATURE END OF CONTROL FILE.\n"
                        "**** FATAL ERRORS - LINKER CANNOT PRODUCE AN OBJECT MODULE");
  EXPECT_EQ(folder.Read("x.lod"), "");
}

// The map says why a link went wrong; the exit status and one line on standard error say that it
// did, and the editor form names the control file's line.
TEST_F(LinkerMap, ErrorsInTheMapAreCountedInTheExitStatus) {
  ScratchFolder folder;
  folder.Write("prog.ctl", "TASK T\nINCLUDE absent.mpo\nPHASE\nINCLUDE empty.mpo\nEND\n");
  folder.Write("empty.mpo", "");
  ProgramRun run = RunLinker("--diagnostics=gnu prog\\;");
  EXPECT_EQ(run.status, 1);
  std::string errors = folder.Read("errors.txt");
  EXPECT_EQ(errors,
            "prog.ctl:2: error: PC ERROR >27\n"
            "prog.ctl:2: error: CAN'T OPEN FILE absent.mpo\n"
            "prog.ctl:3: warning: PHASE LEVEL EXPECTED\n"
            "quarnbnd: empty.mpo: no object module in the file\n"
            "quarnbnd: 2 errors, 1 warning; see PROG.MAP\n");
  folder.Write("clean.ctl", "TASK T\nEND\n");
  run = RunLinker("clean\\;");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.Read("errors.txt"), "");
}

TEST_F(LinkerMap, NoOutputTakesTheControlFilesPlace) {
  ScratchFolder folder;
  const std::string control = "TASK T\nEND\n";
  folder.Write("prog.ctl", control);
  ProgramRun run = RunLinker("prog.ctl prog.ctl out.lod");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(folder.Read("console.txt"),
            "PC/Kavrillon Family Linker v2.2 84.121  \n"
            "The map file PROG.CTL would replace the control file.\n"
            "**** ABNORMAL LINKER TERMINATION \n");
  EXPECT_EQ(folder.Read("prog.ctl"), control);
  run = RunLinker("prog.ctl out.map PROG.CTL");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(folder.Read("prog.ctl"), control);
  EXPECT_EQ(folder.Read("out.map"),
            "THE LOAD FILE PROG.CTL WOULD REPLACE THE CONTROL FILE\n**** ABNORMAL LINKER TERMINATION \n");
}

}  // namespace
}  // namespace quarn::testing
