// quarndis on files: a small load file listed line for line, an object module's relocation marks,
// and every kind of bad input refused with one line and nothing on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "disassembler/run.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

// Runs the disassembler in-process on small files written to a scratch folder and compares exit
// status, listing and messages exactly. Record and kEndOfLoadFile build the input, Disassemble
// calls RunDisassembler with two temporary streams, and Drain turns each stream into a string for
// the Outcome. The listings are compared character by character, so a change of column or wording
// in the output has to be made here as well.
struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

// The stream was just written, so it must be rewound before it can be read. It is closed here,
// which also deletes the temporary file; the caller must not use it again.
std::string Drain(std::FILE* stream) {
  std::rewind(stream);
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
  std::fclose(stream);
  return text;
}

Outcome Disassemble(const std::vector<std::string>& arguments) {
  std::FILE* out = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  // The run has to finish before the streams are drained, so its status is kept in a variable
  // first.
  const int status = RunDisassembler(arguments, out, errors);
  return {status, Drain(out), Drain(errors)};
}

// Records padded to column 72 with their identification columns; checksums are not read.
std::string Record(std::string items, const std::string& id) {
  // Items longer than 72 characters would be cut without notice, so a test's record has to fit.
  items.resize(72, ' ');
  return items + id + "\n";
}

// The creator QVORDE starts in column 40, where the reader looks for it, and marks the file as a
// load file whatever its name.
const std::string kEndOfLoadFile =
    ":     PROG       01/01/80  00:00:00    QVORDE     v2.1   84.121         PROG   3\n";

// Six words from 0100 give four instructions, since BANZ and B each take the next word as their
// target. LOOP is named by the 'G' item; 0100, the entry, and 0104, a branch target, have no
// symbol and get labels made from their addresses.
TEST(Disassembler, ListsALoadFileWithItsLabels) {
  testing::ScratchFolder folder;
  // START: LARK AR0,2 / LOOP: LAC *+ / BANZ LOOP / DONE: B DONE, entry 0100, symbol LOOP.
  folder.Write("prog.lod", Record("K0006PROG    90100B7002B20A8BF400B0101BF900B0104" "10100" "G0101LOOP  70000F", "PROG   1") +
                               Record("70000F", "PROG   2") + kEndOfLoadFile);
  // The name has no extension and no such file exists, so the run adds ".LOD".
  Outcome outcome = Disassemble({"prog"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.out,
            "* PROG.LOD, load file, module PROG\n"
            "       IDT  'PROG'\n"
            "       AORG >0100\n"
            "L0100  LARK AR0,>02                  0100 7002\n"
            "LOOP   LAC  *+                       0101 20A8\n"
            "       BANZ LOOP                     0102 F400 0101\n"
            "L0104  B    L0104                    0104 F900 0104\n"
            "       END  L0100\n");
  EXPECT_EQ(outcome.errors, "");
}

// The same program with its debug information: its labels name the words and each line stands
// above its words; a word that differs from the file's is warned of once.
TEST(Disassembler, InterleavesTheSourceLinesOfTheDebugInformation) {
  testing::ScratchFolder folder;
  // There is no 'G' item this time, so the label LOOP can come only from the debug information.
  folder.Write("prog.lod", Record("K0006PROG    90100B7002B20A8BF400B0101BF900B0104" "10100" "70000F", "PROG   1") +
                               kEndOfLoadFile);
  const std::string debugInfo =
      "QUARN DEBUG INFORMATION 1\n"
      "LINKED 01-01-80 00:00:00 PROG.LOD\n"
      "MODULE 01-01-80 00:00:00 PROG\n"
      "FILE 1 prog.asm\n"
      "TEXT 1 1 START  LARK AR0,2\n"
      "TEXT 1 2 LOOP   LAC  *+\n"
      "TEXT 1 3        BANZ LOOP\n"
      "TEXT 1 4 DONE   B    DONE\n"
      "WORD 1 1 ABSOLUTE 0100 7002\n"
      "WORD 1 2 ABSOLUTE 0101 20A8\n"
      "WORD 1 3 ABSOLUTE 0102 F400\n"
      "WORD 1 3 ABSOLUTE 0103 0101\n"
      "WORD 1 4 ABSOLUTE 0104 F900\n"
      "WORD 1 4 ABSOLUTE 0105 0104\n"
      "SYMBOL START LABEL ABSOLUTE 0100 1 1\n"
      "SYMBOL LOOP LABEL ABSOLUTE 0101 1 2\n"
      "SYMBOL DONE LABEL ABSOLUTE 0104 1 4\n"
      "END\n";
  folder.Write("prog.qdb", debugInfo);
  // The option stands after the file here and before it, joined by '=', in the second run, so both
  // spellings and both positions are covered.
  Outcome outcome = Disassemble({"prog.lod", "--debug-info", "prog.qdb"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.out,
            "* PROG.LOD, load file, module PROG\n"
            "       IDT  'PROG'\n"
            "       AORG >0100\n"
            "* prog.asm:1: START  LARK AR0,2\n"
            "START  LARK AR0,>02                  0100 7002\n"
            "* prog.asm:2: LOOP   LAC  *+\n"
            "LOOP   LAC  *+                       0101 20A8\n"
            "* prog.asm:3:        BANZ LOOP\n"
            "       BANZ LOOP                     0102 F400 0101\n"
            "* prog.asm:4: DONE   B    DONE\n"
            "DONE   B    DONE                     0104 F900 0104\n"
            "       END  START\n");
  std::string stale = debugInfo;
  // The nine characters are replaced by nine others, so only the recorded value of the word at
  // 0101 changes, from 20A8 to 2088. That is the one differing word in the warning.
  stale.replace(stale.find("0101 20A8"), 9, "0101 2088");
  folder.Write("prog.qdb", stale);
  outcome = Disassemble({"--debug-info=prog.qdb", "prog.lod"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors,
            "quarndis: warning: PROG.QDB does not match PROG.LOD in 1 word(s); its source lines may be wrong\n");
  // Information that doesn't match is warned of but still used: the status stays 0 and the label
  // is still there.
  EXPECT_NE(outcome.out.find("LOOP   LAC  *+"), std::string::npos);
}

TEST(Disassembler, MarksTheRelocatableWordsOfAnObjectModule) {
  testing::ScratchFolder folder;
  // REF EXT; PSEG: LACK DATA-relative >03, CALL EXT, B to offset 0; a data word in the data section.
  folder.Write("t.mpo", Record("K0005T       M0001$DATA 000040000EXT   A0000#7E0300FF70000F", "T       1") +
                            Record("BF800E00000000BF900S0000B123470000F", "T       2") +
                            ":       T         01-01-80  00:00:00    ASMQUARN  PC2.1 84.107           T       3\n");
  Outcome outcome = Disassemble({"T.MPO"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.out,
            "* T.MPO, object module, module T\n"
            "       IDT  'T'\n"
            "       REF  EXT\n"
            "       PSEG\n"
            "       LACK >03                      0000 7E03 DSEG\n"
            "       CALL EXT                      0001 F800 0000 REF EXT\n"
            "       DATA >F900                    0003 F900\n"
            "* 1 word(s) of the data section and commons are not shown\n"
            "       PEND\n"
            "       END\n");
}

TEST(Disassembler, RefusesWhatItCannotRead) {
  testing::ScratchFolder folder;
  // The header takes 13 columns and the next two items five each, so 'Q' stands in column 24, as
  // the message says.
  folder.Write("unknown.lod", Record("K0001PROG    90000B7F80Q1234", "PROG   1"));
  folder.Write("bad.lod", Record("K0001PROG    90000B7G80", "PROG   1"));
  // Written without Record, because padding would supply characters up to column 72 and the error
  // would be a different one.
  folder.Write("cut.lod", "K0001PROG    90000B7F\n");
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  folder.Write("packed.lod", std::string("\x01\x00\x01PROG    ", 11) + "\n");
  folder.Write("nomodule.lod", "\n\n");
  // Writing a file inside it makes dir.lod a directory, which can be found but not read as a file.
  folder.Write("dir.lod/inside", "");
  // The debug information is read after the file, so the case with gone.qdb needs a file that
  // reads without error to get that far.
  folder.Write("good.lod", Record("K0001PROG    90000B7F8070000F", "PROG   1") + kEndOfLoadFile);
  // With no ':' record, the extension alone makes this an object module.
  folder.Write("orphan.mpo", Record("B7F80", "X       1"));
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } kCases[] = {
      {{"unknown.lod"}, 1, "quarndis: UNKNOWN.LOD: record 1: unknown item 'Q' in column 24\n"},
      {{"bad.lod"}, 1, "quarndis: BAD.LOD: record 1: item 'B' holds \"7G80\"\n"},
      {{"cut.lod"}, 1, "quarndis: CUT.LOD: record 1: item 'B' runs past column 72\n"},
      {{"packed.lod"}, 1,
       "quarndis: PACKED.LOD: a load file in the compressed form, which holds no readable records\n"},
      {{"nomodule.lod"}, 1, "quarndis: NOMODULE.LOD: no module in it\n"},
      {{"orphan.mpo"}, 1, "quarndis: ORPHAN.MPO: record 1: an item before the module header\n"},
      {{"missing"}, 1, "quarndis: MISSING.LOD: No such file or directory\n"},
      {{"dir.lod"}, 1, "quarndis: DIR.LOD: Is a directory\n"},
      {{}, 2, "quarndis: no file named\nusage: quarndis [--debug-info PROG.QDB] FILE\n"},
      {{"a.lod", "b.lod"}, 2, "quarndis: one file at a time\nusage: quarndis [--debug-info PROG.QDB] FILE\n"},
      {{"--listing"}, 2, "quarndis: unknown option --listing\nusage: quarndis [--debug-info PROG.QDB] FILE\n"},
      {{"a.lod", "--debug-info"}, 2, "quarndis: --debug-info names no file\nusage: quarndis [--debug-info PROG.QDB] FILE\n"},
      {{"--debug-info", "gone.qdb", "good.lod"}, 1, "quarndis: gone.qdb: No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    Outcome outcome = Disassemble(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.errors, c.message);
    // A caller that redirects the output gets an empty file after a refusal, not part of a
    // listing.
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
}  // namespace quarn
