// The file-name dialogue and the control-file commands: their syntax, settings and statuses.
#include <gtest/gtest.h>

#include <cstdio>

#include "linker/tests/linker_test_util.h"
#include "testing/console_capture.h"

namespace quarn::testing {
namespace {

// ---- The file-name dialogue ----

struct DialogueCase {
  // The command-line text handed to PromptFileNames. An empty one leaves all three names to be
  // asked for.
  const char* tail;
  // What the user types, one reply per line. A lone "\n" is an empty reply and accepts the default
  // in brackets, while an empty string is end of input at the first question.
  const char* replies;
  const char* control;
  const char* map;
  const char* load;
  const char* console;   // what follows the banner line
};

class LinkerDialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(LinkerDialogue, FillsTheThreeNames) {
  const DialogueCase& c = GetParam();
  // Feeds the replies in and collects what is written. It is declared before the linker because
  // ln.console points into it for the whole dialogue.
  testing::ConsoleCapture capture(c.replies);
  Linker ln;
  ln.console = &capture.console;
  PromptFileNames(ln, c.tail);
  std::string transcript = capture.Output();
  EXPECT_EQ(ln.controlName, c.control);
  EXPECT_EQ(ln.mapName, c.map);
  EXPECT_EQ(ln.loadName, c.load);
  // The whole transcript is compared, replies included, so a question too many or one left out
  // fails the case even when the three names come out right.
  EXPECT_EQ(transcript, std::string("PC/Kavrillon Family Linker v2.2 84.121  \n") + c.console);
}

// A default takes the stem of the name before it: "first" offers FIRST.MAP, and the reply "second"
// then makes the load default SECOND.LOD. An entry skipped between commas falls back to NUL
// instead, so "PROG,,OUT" gives NUL.MAP. A semicolon accepts the remaining defaults without
// asking. An extension that was typed is kept, even the bare dot of "a.", and is replaced in the
// names derived from it. The dot in "../v1.2/prog" belongs to a folder, so .CTL is still added.
// Names after the third are ignored, and a rejected reply repeats its question.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkerDialogue,
    ::testing::Values(
        DialogueCase{"", "\n\n\n", "NUL.CTL", "NUL.MAP", "NUL.LOD",
                     "Control File [NUL.CTL]: \nMap File [NUL.MAP]: \nLoad File [NUL.LOD]: \n"},
        DialogueCase{"prog;", "", "PROG.CTL", "PROG.MAP", "PROG.LOD", ""},
        DialogueCase{"PROG", "\n\n", "PROG.CTL", "PROG.MAP", "PROG.LOD",
                     "Map File [PROG.MAP]: \nLoad File [PROG.LOD]: \n"},
        DialogueCase{"PROG,,OUT", "", "PROG.CTL", "NUL.MAP", "OUT.LOD", ""},
        DialogueCase{",,x", "", "NUL.CTL", "NUL.MAP", "X.LOD", ""},
        DialogueCase{"b.ctl b.map b.lod", "", "B.CTL", "B.MAP", "B.LOD", ""},
        DialogueCase{"a.b;", "", "A.B", "A.MAP", "A.LOD", ""},
        DialogueCase{"a.", "\n\n", "A.", "A.MAP", "A.LOD",
                     "Map File [A.MAP]: \nLoad File [A.LOD]: \n"},
        DialogueCase{"a b c d e", "", "A.CTL", "B.MAP", "C.LOD", ""},
        // A reply is scanned like the tail: a name there fills the entry being asked for.
        DialogueCase{"first", "second\n\n", "FIRST.CTL", "SECOND.MAP", "SECOND.LOD",
                     "Map File [FIRST.MAP]: second\nLoad File [SECOND.LOD]: \n"},
        DialogueCase{"", ";x;\n\n\n\n", "NUL.CTL", "NUL.MAP", "NUL.LOD",
                     "Control File [NUL.CTL]: ;x;\ninvalid character encountered: ;\n"
                     "Control File [NUL.CTL]: \nMap File [NUL.MAP]: \nLoad File [NUL.LOD]: \n"},
        DialogueCase{"", ".\nz;\n", "Z.CTL", "Z.MAP", "Z.LOD",
                     "Control File [NUL.CTL]: .\ninvalid character encountered: .\n"
                     "Control File [NUL.CTL]: z;\n"},
        DialogueCase{"../v1.2/prog;", "", "../V1.2/PROG.CTL", "../V1.2/PROG.MAP", "../V1.2/PROG.LOD",
                     ""},
        // Only an empty reply takes the default: blanks hold no name, so the entry is asked again.
        DialogueCase{"", "  \n\n\n\n", "NUL.CTL", "NUL.MAP", "NUL.LOD",
                     "Control File [NUL.CTL]:   \nControl File [NUL.CTL]: \n"
                     "Map File [NUL.MAP]: \nLoad File [NUL.LOD]: \n"},
        DialogueCase{"prog", "   \nout\n", "PROG.CTL", "OUT.MAP", "OUT.LOD",
                     "Map File [PROG.MAP]:    \nMap File [PROG.MAP]: out\nLoad File [OUT.LOD]: \n"},
        // End of input accepts every default rather than asking for ever.
        DialogueCase{"", "", "NUL.CTL", "NUL.MAP", "NUL.LOD",
                     "Control File [NUL.CTL]: \nMap File [NUL.MAP]: \nLoad File [NUL.LOD]: \n"}));

// ---- Statuses ----

// The numbered message lines of a map, in order.
std::vector<std::string> Messages(const std::string& map) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < map.size()) {
    std::size_t end = map.find('\n', start);
    std::string line = map.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The arrow is looked for anywhere in the line, since the message number stands before it. The
    // continuation line of a broken message has no arrow and is dropped: of "TASK OR PHASE 0 MUST
    // BE DEFINED" and "BEFORE OVERLAY." only the first is returned, with its trailing blank.
    if (line.find("---->") != std::string::npos) lines.push_back(line);
    // A last line without a newline has been taken by now; going on would compute the next start
    // from npos.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

struct StatusCase {
  const char* control;
  // The complete list in order, numbers included; an empty list demands that the commands pass
  // without a message.
  std::vector<std::string> messages;
};

class LinkerStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(LinkerStatus, ReportsTheCommandsMessages) {
  ScratchFolder folder;
  // A new linker for each case, because the expected numbers start at 1.
  Linker ln;
  EXPECT_EQ(Messages(RunControl(ln, GetParam().control)), GetParam().messages)
      << GetParam().control;
}

// Many cases sit on both sides of a limit. Entry and common names hold 6 characters, phase,
// procedure and member names 8: SIXSIX passes and SEVENSE is truncated. An unclosed member name of
// 9 characters is cut to 8 and still looked up, while one of 10 is refused outright. Repeating
// TASK A is accepted, but TASK B is not. A bare COMMON lets the origin be set again, so >300
// passes where >200 did not. In "(A),,(B)" the empty item ends the list, so B is not tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkerStatus,
    ::testing::Values(
        StatusCase{"TASK T\nEND\n", {}},
        StatusCase{"TASK T\nINC X\nEND\n", {"1 ---->UNRECOGNIZED COMMAND."}},
        StatusCase{"TASK T\ninclude x\nEND\n", {"1 ---->UNRECOGNIZED COMMAND."}},
        StatusCase{"TASK T\nASCII\nCOMPRESSED\nEND\n",
                   {"1 ---->UNRECOGNIZED COMMAND.", "2 ---->UNRECOGNIZED COMMAND."}},
        StatusCase{"TASK T\nSHARE\nTRACE 1\nSHARE\nTRACE 3\nSHARE\nEND\n",
                   {"1 ---->UNRECOGNIZED COMMAND.", "2 ---->UNRECOGNIZED COMMAND."}},
        StatusCase{"TASK T\nPAGE 15\nPAGE 16\nPAGE >FFFF\nEND\n",
                   {"1 ---->MINIMUM NUMBER OF LINES PER PAGE IS 16.",
                    "2 ---->INVALID VALUE FOR LINES PER PAGE."}},
        StatusCase{"TASK T\nADJUST 16\nADJUST\nADJUST 0\nADJUST 15\nEND\n",
                   {"1 ---->ALIGNMENT VALUE MUST BE IN THE RANGE 0..15.",
                    "2 ---->ALIGNMENT VALUE MUST BE IN THE RANGE 0..15."}},
        StatusCase{"NOMAP\nTASK T\nNOMAP\nEND\n", {"1 ---->FIRST PHASE HAS ALREADY BEEN DEFINED."}},
        StatusCase{"TASK T\nFORMAT COMP\nFORMAT ASCII\nFORMAT XYZ\nFORMAT\nEND\n",
                   {"1 ---->UNRECOGNIZED FORMAT.", "2 ---->UNRECOGNIZED FORMAT."}},
        StatusCase{"TASK T\nENTRY SIXSIX\nENTRY SEVENSE\nEND\n", {"1 ---->ENTRY NAME TRUNCATED."}},
        StatusCase{"TASK T\nPHASE 2 A\nPHASE X\nPHASE >FFFF B\nEND\n",
                   {"1 ---->INVALID LEVEL FOR PHASE.", "2 ---->PHASE LEVEL EXPECTED.",
                    "3 ---->INVALID LEVEL FOR PHASE."}},
        StatusCase{"TASK T\nPHASE 1 NINELONGX\nEND\n", {"1 ---->PHASE NAME TRUNCATED."}},
        StatusCase{"TASK A\nTASK A\nTASK B\nEND\n", {"1 ---->TASK OR PHASE 0 IS ALREADY DEFINED."}},
        StatusCase{"TASK NINELONGX\nEND\n", {"1 ---->PHASE NAME TRUNCATED."}},
        StatusCase{"PROCEDURE P\nTASK T\nPROCEDURE Q\nEND\n",
                   {"1 ---->TASK OR PHASE 0 IS ALREADY DEFINED."}},
        StatusCase{"PROCEDURE NINELONGX\nTASK T\nEND\n", {"1 ---->PROCEDURE NAME TRUNCATED."}},
        StatusCase{"INCLUDE X\nPROGRAM\nDATA >100\nCOMMON C\nALLOCATE\nTASK T\nEND\n",
                   {"1 ---->NO PHASE IS DEFINED.",
                    "2 ---->NO PROCEDURE, TASK, OR PHASE IS ESTABLISHED.",
                    "3 ---->NO PROCEDURE, TASK, OR PHASE IS ESTABLISHED.",
                    "4 ---->NO PROCEDURE, TASK, OR PHASE IS ESTABLISHED.",
                    "5 ---->NO PHASE IS DEFINED."}},
        StatusCase{"TASK T\nCOMMON >100\nCOMMON >200\nCOMMON\nCOMMON >300\nEND\n",
                   {"1 ---->COMMON ORIGIN HAS ALREADY BEEN SET."}},
        StatusCase{"TASK T\nCOMMON SEVENCO\nEND\n", {"1 ---->COMMON NAME TRUNCATED."}},
        StatusCase{"TASK T\nCOMMON >10 A,B\nCOMMON >20 C,B\nEND\n",
                   {"1 ---->ATTEMPT TO REDEFINE COMMON ORIGIN."}},
        StatusCase{"TASK T\nINCLUDE (A),,(B)\nEND\n",
                   {"1 ---->CAN'T INCLUDE MEMBER A.", "2 ---->ERROR IN INCLUDE ARGUMENT LIST."}},
        StatusCase{"TASK T\nINCLUDE (ABCDEFGHI\nEND\n",
                   {"1 ---->MEMBER NAME TRUNCATED.", "2 ---->CAN'T INCLUDE MEMBER ABCDEFGH."}},
        StatusCase{"TASK T\nINCLUDE (ABCDEFGHIJ\nEND\n", {"1 ---->MEMBER NAME TOO LONG."}},
        StatusCase{"TASK T\nINCLUDE (ABCDEFGH)\nEND\n", {"1 ---->CAN'T INCLUDE MEMBER ABCDEFGH."}},
        StatusCase{"TASK T\nINCLUDE missing.mpo\nEND\n",
                   {"1 ---->PC ERROR >27.", "2 ---->CAN'T OPEN FILE missing.mpo."}},
        StatusCase{"TASK T\nFIND nothing.lib\nFIND\nEND\n",
                   {"1 ---->PC ERROR >27.", "2 ---->CAN'T OPEN FILE nothing.lib."}},
        StatusCase{"TASK T\nREPLACE ABCDEFG(X)\nREPLACE A(BCDEFGH)\nREPLACE A(B C(D)\nEND\n",
                   {"1 ---->MEMBER NAME TOO LONG.", "2 ---->MEMBER NAME TOO LONG.",
                    "3 ---->'(' EXPECTED."}},
        StatusCase{"TASK T\n", {"1 ---->PREMATURE END OF CONTROL FILE."}},
        StatusCase{"PROCEDURE P\nEND\n", {"1 ---->NO TASK PHASE IS DEFINED."}},
        StatusCase{"PHASE 1 A\nEND\n",
                   {"1 ---->TASK OR PHASE 0 MUST BE DEFINED ",
                    "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *"}}));

TEST(LinkerStatusLines, AFileMessageBreaksItsLineWhenTheNameIsLong) {
  ScratchFolder folder;
  Linker ln;
  // Long enough that the name no longer fits after "CAN'T OPEN FILE". It moves whole to a line of
  // its own with the full stop behind it, whereas a short name such as missing.mpo stays on the
  // message's line.
  std::string name(70, 'n');
  std::string map = WithoutFirstHeader(RunControl(ln, "TASK T\nINCLUDE " + name + "\nEND\n"));
  EXPECT_NE(map.find("1 ---->PC ERROR >27.\n2 ---->CAN'T OPEN FILE\n" + name + ".\n"),
            std::string::npos)
      << map;
}

TEST(LinkerStatusLines, AnInternalCheckEndsTheRunWithTheAbnormalLine) {
  ScratchFolder folder;
  Linker ln;
  std::string map = WithoutFirstHeader(RunControl(ln, "PHASE 1 A\nEND\n"));
  // The map is compared whole to show where the run stops: PHASE 1 A is the last command listed,
  // and END is not reached.
  EXPECT_EQ(map,
            "COMMAND LIST\n\n"
            "PHASE 1 A\n"
            "1 ---->TASK OR PHASE 0 MUST BE DEFINED \n"
            "BEFORE OVERLAY.\n"
            "2 ---->FATAL ERROR DETECTED -- * LINKER ABORTING *\n"
            "**** ABNORMAL LINKER TERMINATION \n");
  // The flag that InsertSymbol, ReferenceSymbol and DefineSymbol test in order to return early
  // once a fatal message has been given.
  EXPECT_TRUE(ln.aborted);
}

// ---- Settings, keywords and numbers ----

TEST(LinkerSettings, KeywordsAbbreviateToFourLettersAndNumbersTakeTheirBase) {
  struct Case {
    const char* command;
    int linesPerPage;
  };
  // A leading 0, > or # makes a number hexadecimal, so 0100 is 256 and 016 is 22. Decimal values
  // wrap at 16 bits: 65556 - 65536 = 20. A semicolon starts a comment, which leaves 20 of "20;40"
  // and nothing of ";PAGE 20". The cases expecting 60 are those where the setting stays as it was:
  // a decimal number with a letter in it, a lower-case hexadecimal digit, or no number at all.
  const Case cases[] = {
      {"PAGE 100", 100},  {"PAGE 0100", 256},    {"PAGE >100", 256},     {"PAGE #100", 256},
      {"PAGE 20;40", 20}, {";PAGE 20", 60},      {"PAGE 1A", 60},        {"PAGE 016", 22},
      {"PAGE", 60},       {"PAGE 65556", 20},    {"PAGE >1a", 60},       {"PAGE 0ABCD", 60},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    // With a linker shared between the cases, 60 could not be told from a value left by the case
    // before.
    Linker ln;
    RunControl(ln, std::string("TASK T\n") + c.command + "\nEND\n");
    EXPECT_EQ(ln.linesPerPage, c.linesPerPage) << c.command;
  }
}

TEST(LinkerSettings, EachCommandSetsItsSetting) {
  ScratchFolder folder;
  Linker ln;
  // NOMA has to come before TASK, as NOMAP is refused once the first phase exists. The other
  // commands follow the task.
  std::string map = RunControl(
      ln, "NOMA\nTASK T\nNOAUTO\nNOPA\nNOSY\nFORM COMP\nENTR GO\nADJU 4\nTRAC 2\nSHAR\n"
          "LIBR one/, two/\nREPL OLD(NEW) GONE\nEND\n");
  EXPECT_NE(map.find("\nOUTPUT FORMAT = COMPRESSED\n"), std::string::npos);
  EXPECT_FALSE(ln.moduleTable);
  EXPECT_FALSE(ln.autocall);
  EXPECT_FALSE(ln.newPage);
  EXPECT_FALSE(ln.symbolRecords);
  EXPECT_TRUE(ln.compressed);
  EXPECT_EQ(ln.entryName, "GO    ");
  EXPECT_EQ(ln.pendingAlignment, 4);
  // Shows that every four-letter form was recognized; a rejected command would otherwise only show
  // through its setting.
  EXPECT_EQ(ln.messageCount, 0);
  ASSERT_EQ(ln.libraries.size(), 2u);
  EXPECT_EQ(ln.libraries[0].path, "one/");
  // Identifiers are text two characters wide, padded with a blank on the right.
  EXPECT_EQ(ln.libraries[0].identifier, "1 ");
  EXPECT_EQ(ln.libraries[1].path, "two/");
  EXPECT_EQ(ln.libraries[1].identifier, "2 ");
  // The plain sum of the path's character codes, slash included: 116 + 119 + 111 + 47 = 393.
  EXPECT_EQ(ln.libraries[1].pathSum, 't' + 'w' + 'o' + '/');
  ASSERT_EQ(ln.replacementCount, 2);
  // The fields are six characters, blank-padded and without a terminator, so the length must be
  // passed when a string is made from them.
  EXPECT_EQ(std::string(ln.replacements.get()[0].from, 6) + std::string(ln.replacements.get()[0].to, 6),
            "OLD   NEW   ");
  // GONE was given without a new name in parentheses, which is stored as a blank `to` field.
  EXPECT_EQ(std::string(ln.replacements.get()[1].from, 6) + std::string(ln.replacements.get()[1].to, 6),
            "GONE        ");
}

TEST(LinkerSettings, TheReplacementTableGrowsPastItsFirstTenEntries) {
  ScratchFolder folder;
  Linker ln;
  std::string control = "TASK T\n";
  // Five commands of five pairs each, A0(B0) to A24(B24), so the table has to grow between
  // commands as well as hold entries from all of them.
  for (int line = 0; line < 5; ++line) {
    control += "REPLACE";
    for (int i = line * 5; i < line * 5 + 5; ++i)
      control += " A" + std::to_string(i) + "(B" + std::to_string(i) + ")";
    control += "\n";
  }
  RunControl(ln, control + "END\n");
  ASSERT_EQ(ln.replacementCount, 25);
  EXPECT_EQ(std::string(ln.replacements.get()[24].from, 6), "A24   ");
  EXPECT_EQ(std::string(ln.replacements.get()[24].to, 6), "B24   ");
  // An entry from the first command, stored before the table grew, must still be there afterwards.
  EXPECT_EQ(std::string(ln.replacements.get()[3].to, 6), "B3    ");
}

TEST(LinkerSettings, TheFileIdentifierCountsLibrariesAndSequentialLibrariesTogether) {
  ScratchFolder folder;
  // A sequential library without members: its header, then at once the ":" that closes the list of
  // members. It is written before the run because FIND opens it by its bare name.
  folder.Write("seq.lib", "0\n:\n");
  Linker ln;
  RunControl(ln, "TASK T\nLIBRARY a/,b/,c/,d/,e/,f/,g/,h/\nFIND seq.lib\nLIBRARY i/\nEND\n");
  ASSERT_EQ(ln.libraries.size(), 9u);
  EXPECT_EQ(ln.libraries[7].identifier, "8 ");
  ASSERT_EQ(ln.sequentials.size(), 1u);
  EXPECT_EQ(ln.sequentials[0].identifier, "9 ");
  // The ninth library has identifier 10, not 9, because seq.lib took 9 in between. An identifier
  // therefore can't be worked out from the index in ln.libraries.
  EXPECT_EQ(ln.libraries[8].identifier, "10");
}

TEST(LinkerSettings, TextAfterAPathIsShownAsUnrecognized) {
  ScratchFolder folder;
  Linker ln;
  std::string map = WithoutFirstHeader(RunControl(ln, "TASK T\nLIBRARY one/ two/\nEND\n"));
  // A blank ends the path list, where a comma would continue it. The rest is shown below the
  // command without a message number, and the run goes on to END.
  EXPECT_NE(map.find("LIBRARY one/ two/\n   UNRECOGNIZED TEXT: \n   two/\nEND\n"), std::string::npos)
      << map;
  ASSERT_EQ(ln.libraries.size(), 1u);
}

// ---- The phase tree ----

TEST(LinkerPhaseTree, PhasesNestAndReturnToTheirLevel) {
  ScratchFolder folder;
  Linker ln;
  RunControl(ln, "TASK T\nPHASE 1 A\nPHASE 2 B\nPHASE 1 C\nPHASE 1 D\nPHASE 2 E\nEND\n");
  // Stops the test if a phase was refused, since the numbers looked up below are used as indexes
  // into ln.nodes.
  ASSERT_EQ(ln.messageCount, 0);
  // Finds a node by the name of its first segment, padded to 8 as it is stored, so the checks
  // don't depend on the order in which nodes are numbered.
  auto nodeNamed = [&](const char* name) {
    for (std::size_t i = 0; i < ln.nodes.size(); ++i)
      if (ln.segments[ln.nodes[i].segments.front()].name == Padded(name, 8)) return int(i);
    return -1;
  };
  int t = nodeNamed("T"), a = nodeNamed("A"), b = nodeNamed("B"), c = nodeNamed("C"),
      d = nodeNamed("D"), e = nodeNamed("E");
  // The tree expected is T with the children A, C and D, B below A and E below D. PHASE 1 C comes
  // after a phase of level 2, so it climbs back to level 1 and becomes A's sibling.
  EXPECT_EQ(ln.nodes[t].firstChild, a);
  EXPECT_EQ(ln.nodes[a].nextSibling, c);
  EXPECT_EQ(ln.nodes[c].nextSibling, d);
  EXPECT_EQ(ln.nodes[a].firstChild, b);
  EXPECT_EQ(ln.nodes[b].parent, a);
  EXPECT_EQ(ln.nodes[d].firstChild, e);
  EXPECT_EQ(ln.nodes[e].level, 2);
  EXPECT_EQ(ln.nodes[c].parent, t);
}

TEST(LinkerPhaseTree, ProceduresComeBeforeTheTask) {
  ScratchFolder folder;
  Linker ln;
  RunControl(ln, "PROCEDURE P1\nPROCEDURE 1 P1B\nPROCEDURE P2\nPROCEDURE 2 P2B\nTASK T\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  ASSERT_GE(ln.procedure1, 0);
  ASSERT_GE(ln.procedure2, 0);
  // A numbered PROCEDURE adds a segment to the node of that procedure rather than a new node.
  // CurrentSegment takes the last segment of a node, so the newest one is current.
  EXPECT_EQ(ln.nodes[ln.procedure1].segments.size(), 2u);
  EXPECT_EQ(ln.nodes[ln.procedure2].segments.size(), 2u);
  EXPECT_EQ(ln.nodes[ln.procedure2].parent, ln.procedure1);
  // The chain runs from the task through procedure 2 to procedure 1. IsBelow follows these
  // parents, which is how DefineSymbol lets a definition in the task take over a reference made in
  // a procedure.
  EXPECT_EQ(ln.nodes[ln.task].parent, ln.procedure2);
}

TEST(LinkerPhaseTree, PhaseZeroIsTheTask) {
  ScratchFolder folder;
  Linker ln;
  // The second PHASE 0 ROOT names the same task again, so it is accepted and makes the root
  // current; B then becomes a sibling of A.
  RunControl(ln, "PHASE 0 ROOT\nPHASE 1 A\nPHASE 0 ROOT\nPHASE 1 B\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  ASSERT_EQ(ln.task, 0);
  EXPECT_EQ(ln.segments[ln.nodes[ln.task].segments.front()].name, "ROOT    ");
  int a = ln.nodes[ln.task].firstChild;
  // Must hold before `a` is used as an index in the next check.
  ASSERT_GE(a, 0);
  EXPECT_GE(ln.nodes[a].nextSibling, 0);
}

}  // namespace
}  // namespace quarn::testing
