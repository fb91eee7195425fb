// Pass 2: the load file's records, masked fields, reference chains and the compressed form, on
// small hand-written modules; every expected record is worked out from the modules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "linker/tests/linker_test_util.h"

namespace quarn::testing {
namespace {

class LinkerPass2 : public EpochTest {};

// The text form closes a record with its checksum once the column passes 62: the header and ten
// items fill the first record, thirteen the second.
TEST_F(LinkerPass2, RecordsCloseWithTheirChecksumAfterColumn62) {
  ScratchFolder folder;
  std::string words;
  for (int i = 1; i <= 23; ++i) words += "B" + Hex4(static_cast<unsigned>(i));
  folder.Write("long.mpo", Module("LONG", {"K0017LONG    A0000" + words.substr(0, 40),
                                           words.substr(40, 60), words.substr(100)}));
  Linker ln;
  LinkOutput out = RunLink(ln, "TASK LONG\nPROGRAM >0\nINCLUDE long.mpo\nEND\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.load, Record("K0000LONG    90000" + words.substr(0, 45), "LONG", 1) +
                          Record(words.substr(45, 65), "LONG", 2) +
                          Record(words.substr(110), "LONG", 3) + LoadEndRecord("LONG", 4));
  EXPECT_NE(out.map.find("NUMBER OF RECORDS FOR MODULE LONG     =    4\n\n"
                         "TOTAL CARDS PRINTED                   =    4\n"),
            std::string::npos);
}

TEST_F(LinkerPass2, MaskedFields) {
  struct Case {
    const char* name;
    std::string control;   // the origins
    const char* objects;   // what INCLUDE reads
    std::string items;     // of the load file's first record, after the header
    int notValid;          // pairs of "RELOCATABLE ADDRESS IS NOT VALID" lines
    const char* truncated; // the truncation line, or empty
  };
  // %0003007F: a 7-bit address 3 in the program; #0001007F: 1 in the data, which follows the two
  // program words when nothing is placed. In ext.mpo the field 5 of "!" takes X, which def.mpo
  // defines at its start, 2 (0x102 when placed); the field 5 of "&" takes the common COM, placed
  // at 3 behind the program or at 0x40.
  const Case cases[] = {
      {"relocatable", "", "fld.mpo", "K0003FLD     A0000%0003#0003", 2, ""},
      {"absolute", "PROGRAM >0\nDATA >40\n", "fld.mpo", "K0000FLD     90000B0003B0041", 0, ""},
      // 0x100 + 3 passes the mask: only the low 7 bits stay, the rest of the word is kept.
      {"truncated", "PROGRAM >100\nDATA >40\n", "fld.mpo", "K0000FLD     90100B0003B0041", 0,
       "ADDRESS SPACE TRUNCATED FOR TAG = % AT LOCATION 0100.\n"},
      {"symbol and common, relocatable", "", "ext.mpo,def.mpo",
       "K0007FLD     A0000!0007&0008B0000", 2, ""},
      {"symbol and common, absolute", "PROGRAM >100\nCOMMON >40 COM\n", "ext.mpo,def.mpo",
       "K0000FLD     90100B0007B0045B0000", 0,
       "ADDRESS SPACE TRUNCATED FOR TAG = ! AT LOCATION 0100.\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.Write("fld.mpo", Module("FLD", {"K0002FLD     M0001$DATA 0000A0000%0003007F#0001007F"}));
    folder.Write("ext.mpo", Module("EXT", {"K0002EXT     M0004COM   000140000X     "
                                           "A0000!00000005007F",
                                           "&00050001007F"}));
    folder.Write("def.mpo", Module("DEF", {"K0001DEF     50000X     A0000B0000"}));
    Linker ln;
    LinkOutput out =
        RunLink(ln, "TASK FLD\n" + c.control + "INCLUDE " + c.objects + "\nEND\n");
    EXPECT_EQ(out.load, Record(c.items, "FLD", 1) + LoadEndRecord("FLD", 2)) << c.name;
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = out.map.find("RELOCATABLE ADDRESS IS NOT VALID; \n"
                                                "SEGMENTS SHOULD BE PLACED AT ABSOLUTE LOCATIONS.\n",
                                                at)) != std::string::npos;
         ++at)
      ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(c.notValid)) << c.name;
    EXPECT_EQ(out.map.find("ADDRESS SPACE TRUNCATED") != std::string::npos, *c.truncated != 0)
        << c.name;
    if (*c.truncated != 0) {
      EXPECT_NE(out.map.find(c.truncated), std::string::npos) << c.name;
    }
  }
}

// A text module's chain, its head given after the code: GAMMA, never defined, is 0; the chain
// starts at 4, whose word links to 2, where the 0 ends it. Both words get the value.
TEST_F(LinkerPass2, ReferenceChains) {
  struct Case {
    const char* name;
    std::string items;
    std::string load;          // empty when the run ends
    const char* mapLine;
  };
  const Case cases[] = {
      {"walked", "A0000B1111B0000C000230004GAMMA ",
       Record("00000CHAIN   90100B1111B0000B0000I0100CHAIN   ", "CHAIN", 1) +
           LoadEndRecord("CHAIN", 2),
       ""},
      {"head beyond the module", "A0000B1111B0000C000230008GAMMA ", "",
       "BAD CHAIN FOR 0000 TO 0108.\n"},
      // A word at 6 would be the next module's first: the walk must not leave it there.
      {"head at the module's end", "A0000B1111B0000C000230006GAMMA ", "",
       "BAD CHAIN FOR 0000 TO 0106.\n"},
      {"link not below", "A0000B1111B0000C000630004GAMMA ", "",
       "ILLEGAL BACK CHAIN FOR 0000 AT 0104.\n"},
      // The word at 4 links to 8, past the module: it still gets the value, the walk stops there
      // and the run goes on.
      {"link out of the module", "A0000B1111B0000C000830004GAMMA ",
       Record("00000CHAIN   90100B1111B0000B0000I0100CHAIN   ", "CHAIN", 1) +
           LoadEndRecord("CHAIN", 2),
       "UNSUPPORTED INTER-SEGMENT LINK FOR 0000 FROM 0104 TO 0108.\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.Write("chain.mpo", Module("CHAIN", {"00006CHAIN   " + c.items}));
    Linker ln;
    LinkOutput out = RunLink(ln, "TASK CHAIN\nPROGRAM >100\nINCLUDE chain.mpo\nEND\n");
    if (c.load.empty()) {
      EXPECT_EQ(out.status, kLinkAbnormal) << c.name;
      EXPECT_NE(out.map.find(std::string(c.mapLine) + "**** ABNORMAL LINKER TERMINATION \n"),
                std::string::npos)
          << c.name;
    } else {
      // GAMMA stays unresolved, which fails the link; the load file is written all the same.
      EXPECT_EQ(out.status, kLinkFatal) << c.name;
      EXPECT_EQ(out.load, c.load) << c.name;
      EXPECT_NE(out.map.find(std::string(c.mapLine) + "NUMBER OF RECORDS FOR MODULE"),
                std::string::npos)
          << c.name;
    }
  }
}

// The head of a chain is a location in its own module: the second module, at 0x102, walks from
// its 4 (0x106) to its 2 (0x104), as its first word links there.
TEST_F(LinkerPass2, AChainInTheSecondTextModuleStartsInThatModule) {
  ScratchFolder folder;
  folder.Write("a.mpo", Module("A", {"00002A       A0000B0000"}));
  folder.Write("b.mpo", Module("B", {"00006B       A0000B1111B0000C000230004GAMMA "}));
  Linker ln;
  LinkOutput out = RunLink(ln, "TASK T\nPROGRAM >100\nINCLUDE a.mpo,b.mpo\nEND\n");
  EXPECT_EQ(out.load, Record("00000T       90100B0000B1111B0000B0000I0100A       I0102B       ",
                             "T", 1) +
                          LoadEndRecord("T", 2));
  EXPECT_EQ(out.map.find("INTER-SEGMENT"), std::string::npos);
}

// Symbol items go out after the module's words: "G" plus the program's origin, "H" as it is, "J"
// plus the data section's origin or its common's, with the common's object number (10: after
// the segment, four sections of two numbers each and nothing else). The first "J" starts at
// column 51 and, with the checksum and "F" after it, just reaches 72; the second goes on to the
// next record.
TEST_F(LinkerPass2, SymbolItemsAreRelocatedToTheirSections) {
  ScratchFolder folder;
  folder.Write("m.mpo", Module("M", {"K0002M       M0003$DATA 0000M0004COM   0001",
                                     "G0001GSYM  H0005HSYM  J0002JDAT  0000J0003JCOM  0001",
                                     "A0000B0000B0001"}));
  Linker ln;
  LinkOutput out =
      RunLink(ln, "TASK T\nPROGRAM >100\nDATA >200\nCOMMON >300 COM\nINCLUDE m.mpo\nEND\n");
  EXPECT_EQ(out.load,
            Record("K0000T       90100B0000B0001G0101GSYM  H0005HSYM  J0202JDAT  0000", "T", 1) +
                Record("J0303JCOM  000A", "T", 2) + LoadEndRecord("T", 3));
}

// A text module's data stream moves from the data section to a common: the data word waiting in
// the image goes out at the data section's place before the common's word takes location 0.
TEST_F(LinkerPass2, ATextModulesWordsGoOutBeforeTheSectionChanges) {
  ScratchFolder folder;
  folder.Write("txt.mpo", Module("TXT", {"00002TXT     M0002$DATA 0000M0002COM   0001",
                                         "A0000B0001S0000B0002P00000001B0003"}));
  Linker ln;
  LinkOutput out = RunLink(ln, "TASK TXT\nINCLUDE txt.mpo\nEND\n");
  EXPECT_EQ(out.load,
            Record("00006TXT     A0000B0001A0002B0002A0004B0003I0000TXT     ", "TXT", 1) +
                LoadEndRecord("TXT", 2));
}

// Raw bytes, no checksum, blank identification columns; a record closes once the column passes
// 69: the header, the load address and nineteen words end at column 71, "F" takes column 72.
TEST_F(LinkerPass2, TheCompressedFormWritesRawBytesWithoutChecksums) {
  ScratchFolder folder;
  std::string words, bytes;
  for (int i = 1; i <= 20; ++i) {
    words += "B12" + Hex4(static_cast<unsigned>(i)).substr(2);
    bytes += std::string("B\x12", 2) + static_cast<char>(i);
  }
  folder.Write("one.mpo", Module("ONE", {"K0014ONE     A0000" + words.substr(0, 40),
                                         words.substr(40, 40), words.substr(80)}));
  Linker ln;
  LinkOutput out = RunLink(ln, "FORMAT COMPRESSED\nTASK ONE\nPROGRAM >0\nINCLUDE one.mpo\nEND\n");
  std::string first = std::string("\x01\x00\x00", 3) + "ONE     " + std::string("9\x00\x00", 3) +
                      bytes.substr(0, 57) + "F";
  ASSERT_EQ(first.size(), 72u);
  first.resize(80, ' ');
  std::string second = bytes.substr(57) + "F";
  second.resize(80, ' ');
  std::string end = LoadEndRecord("ONE", 3);
  end.replace(72, 8, 8, ' ');
  EXPECT_EQ(out.load, first + "\n" + second + "\n" + end);
}

// Each segment is an output module of its own, headed by its length (for the task, the whole
// task region) and counted on its own line of the map; the total counts them all.
TEST_F(LinkerPass2, EverySegmentIsAnOutputModule) {
  ScratchFolder folder;
  folder.Write("a.mpo", Module("A", {"K0001A       50000A     A0000B0000"}));
  folder.Write("b.mpo", Module("B", {"K0001B       A0000B0000"}));
  Linker ln;
  LinkOutput out = RunLink(ln, "NOPAGE\nTASK T\nINCLUDE a.mpo\nPHASE 1 P\nINCLUDE b.mpo\nEND\n");
  EXPECT_EQ(out.load, Record("K0002T       A0000B0000", "T", 1) + LoadEndRecord("T", 2) +
                          Record("K0001P       A0001B0000", "P", 1) + LoadEndRecord("P", 2));
  const std::string tail =
      "LENGTH OF REGION FOR TASK             = 0002\n\n\n"
      "NUMBER OF RECORDS FOR MODULE T        =    2\n"
      "NUMBER OF RECORDS FOR MODULE P        =    2\n"
      "\n"
      "TOTAL CARDS PRINTED                   =    4\n"
      "\n"
      "**** LINKING COMPLETED    01/01/80  00:00:00\n";
  ASSERT_GE(out.map.size(), tail.size());
  EXPECT_EQ(out.map.substr(out.map.size() - tail.size()), tail);
}

// The task made current again opens a new chain; the module read then lies behind the task's
// first module, at 1, not at the start of the section.
TEST_F(LinkerPass2, AModuleInAChainReopenedKeepsItsPlace) {
  ScratchFolder folder;
  folder.Write("a.mpo", Module("A", {"K0001A       A0000B0001"}));
  folder.Write("b.mpo", Module("B", {"K0001B       A0000B0002"}));
  folder.Write("c.mpo", Module("C", {"K0001C       A0000B0003"}));
  Linker ln;
  LinkOutput out = RunLink(
      ln, "TASK T\nINCLUDE a.mpo\nPHASE 1 P\nINCLUDE b.mpo\nTASK T\nINCLUDE c.mpo\nEND\n");
  EXPECT_EQ(out.load, Record("K0003T       A0000B0001A0001B0003", "T", 1) + LoadEndRecord("T", 2) +
                          Record("K0001P       A0002B0002", "P", 1) + LoadEndRecord("P", 2));
}

// A word that does not follow the one before it gets a load address: behind the gap that ADJUST
// leaves (the second module at 8, its words going out at once or from the image); back at the
// module's own place after an absolute word (the second module lies at 0x102, its "A" 6 is 0x108,
// not the 6 behind the absolute word at 5); and in an unnamed continuation, which lies behind the
// whole of the module before it although that module loads one word of its three.
TEST_F(LinkerPass2, AWordThatDoesNotFollowTheOneBeforeGetsALoadAddress) {
  struct Case {
    const char* name;
    std::string a, b;       // the modules of a.mpo and, when given, of b.mpo
    std::string commands;   // between TASK T and END
    std::string items;      // of the load file's one record
  };
  const Case cases[] = {
      {"alignment, extended", Module("A", {"K0001A       A0000B0001"}),
       Module("B", {"K0001B       A0000B0002"}), "INCLUDE a.mpo\nADJUST 3\nINCLUDE b.mpo\n",
       "K0009T       A0000B0001A0008B0002"},
      {"alignment, text", Module("A", {"00002A       A0000B0001"}),
       Module("B", {"00002B       A0000B0002"}),
       "PROGRAM >100\nINCLUDE a.mpo\nADJUST 3\nINCLUDE b.mpo\n",
       "00000T       90100B000190108B0002I0100A       I0108B       "},
      {"after an absolute word", Module("A", {"K0002A       A0000B0000B0000"}),
       Module("B", {"K0007B       A0000B000190005B0002A0006B0003"}),
       "PROGRAM >100\nINCLUDE a.mpo,b.mpo\n",
       "K0000T       90100B0000B0000B000190005B000290108B0003"},
      {"unnamed continuation",
       Module("A", {"K0003A       A0000B0001"}) + Module("", {"K0001        A0000B0002"}), "",
       "INCLUDE a.mpo\n", "K0004T       A0000B0001A0003B0002"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.Write("a.mpo", c.a);
    if (!c.b.empty()) folder.Write("b.mpo", c.b);
    Linker ln;
    LinkOutput out = RunLink(ln, "TASK T\n" + c.commands + "END\n");
    EXPECT_EQ(out.load, Record(c.items, "T", 1) + LoadEndRecord("T", 2)) << c.name;
  }
}

TEST_F(LinkerPass2, AFatalLinkWritesNoLoadFile) {
  ScratchFolder folder;
  Linker ln;
  LinkOutput out = RunLink(ln, "TASK T\n");
  EXPECT_EQ(out.status, kLinkFatal);
  EXPECT_EQ(out.load, "");
}

}  // namespace
}  // namespace quarn::testing
