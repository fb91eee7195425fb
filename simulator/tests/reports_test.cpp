// The profile and the coverage report of a small program, worked out by hand: a loop that calls a
// function three times, a BANZ taken twice of three times, a BZ never taken, and a branch to itself
// at the end. The debug information is written here as the linker would write it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/engine.h"
#include "simulator/execution_report.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

const char kSource[] =
    "START  LARK AR0,2\n"
    "       LARP AR0\n"
    "LOOP   CALL TWICE\n"
    "       BANZ LOOP\n"
    "       BZ   START\n"
    "DONE   B    DONE\n"
    "TWICE  ADD  >00\n"
    "       RET\n";

const char kDebugInfo[] =
    "QUARN DEBUG INFORMATION 1\n"
    "LINKED 01-04-27 10:30:00 LOOP.LOD\n"
    "SYMBOL START GLOBAL PROGRAM 0100 0 0\n"
    "SYMBOL TWICE GLOBAL PROGRAM 010A 0 0\n"
    "MODULE 01-04-27 10:29:59 LOOP\n"
    "FILE 1 loop.asm\n"
    "WORD 1 1 PROGRAM 0100 7002\n"
    "WORD 1 2 PROGRAM 0101 6880\n"
    "WORD 1 3 PROGRAM 0102 F800\n"
    "WORD 1 3 PROGRAM 0103 010A\n"
    "WORD 1 4 PROGRAM 0104 F400\n"
    "WORD 1 4 PROGRAM 0105 0102\n"
    "WORD 1 5 PROGRAM 0106 FF00\n"
    "WORD 1 5 PROGRAM 0107 0100\n"
    "WORD 1 6 PROGRAM 0108 F900\n"
    "WORD 1 6 PROGRAM 0109 0108\n"
    "WORD 1 7 PROGRAM 010A 0000\n"
    "WORD 1 8 PROGRAM 010B 7F8D\n"
    "SYMBOL START LABEL PROGRAM 0100 1 1\n"
    "SYMBOL LOOP LABEL PROGRAM 0102 1 3\n"
    "SYMBOL DONE LABEL PROGRAM 0108 1 6\n"
    "SYMBOL TWICE LABEL PROGRAM 010A 1 7\n"
    "END\n";

struct Session {
  testing::ScratchFolder folder;
  SourceView source;
  std::unique_ptr<ExecutionCounts> counts = std::make_unique<ExecutionCounts>();
  Machine m;
};

// The program run from START to its branch to itself, with data word 0 holding 2.
void RunLoop(Session& s, bool withDebugInfo) {
  s.folder.Write("loop.asm", kSource);
  if (withDebugInfo) {
    std::string problem;
    ASSERT_TRUE(debug_info::ParseDebugInfo(kDebugInfo, s.source.info, problem)) << problem;
    s.source.fromFile = true;
    s.source.lookup = debug_info::BuildLookup(s.source.info);
  }
  PowerUp(s.m);
  const uint16_t words[] = {0x7002, 0x6880, 0xF800, 0x010A, 0xF400, 0x0102,
                            0xFF00, 0x0100, 0xF900, 0x0108, 0x0000, 0x7F8D};
  for (int i = 0; i < 12; ++i) s.m.program[static_cast<std::size_t>(0x100 + i)] = static_cast<int16_t>(words[i]);
  s.m.data[0] = 2;
  s.m.regs.pc = 0x100;
  ASSERT_EQ(Run(s.m, {}, *s.counts), kStopBranchToSelf);
}

// Cycles: LARK 1, LARP 1, CALL 3 x 2, BANZ 3 x 2, BZ 2, B's extra 1, ADD 3 x 1, RET 3 x 2: 26.
TEST(Reports, ProfileInTheCallgrindFormat) {
  Session s;
  RunLoop(s, true);
  ASSERT_EQ(s.m.control.clk, 26);
  const std::string file = s.folder.path() + "/loop.asm";
  EXPECT_EQ(CallgrindProfile(*s.counts, s.source),
            "# callgrind format\n"
            "version: 1\n"
            "creator: quarnemu 1.0.0\n"
            "positions: instr line\n"
            "events: Cycles Instructions\n"
            "summary: 26 15\n"
            "\n"
            "fl=(1) " + file + "\n"
            "fn=(1) START\n"
            "0x100 1 1 1\n"
            "0x101 2 1 1\n"
            "0x102 3 6 3\n"
            "0x104 4 6 3\n"
            "0x106 5 2 1\n"
            "0x108 6 1 0\n"
            "cfl=(1)\n"
            "cfn=(2) TWICE\n"
            "calls=3 0x10A 7\n"
            "0x102 3 9 6\n"
            "fl=(1)\n"
            "fn=(2)\n"
            "0x10A 7 3 3\n"
            "0x10B 8 6 3\n"
            "\n"
            "totals: 26 15\n");
}

TEST(Reports, ProfileWithoutDebugInformationHasAddressesOnly) {
  Session s;
  RunLoop(s, false);
  const std::string profile = CallgrindProfile(*s.counts, s.source);
  EXPECT_NE(profile.find("fl=(1) ???\nfn=(1) 0x0100\n0x100 0 1 1\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("cfn=(2) 0x010A\ncalls=3 0x10A 0\n0x102 0 9 6\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("totals: 26 15\n"), std::string::npos);
}

TEST(Reports, CoverageAsAnLcovTracefile) {
  Session s;
  RunLoop(s, true);
  EXPECT_EQ(CoverageTracefile(*s.counts, s.source),
            "TN:\n"
            "SF:" + s.folder.path() + "/loop.asm\n"
            "FN:1,START\n"
            "FN:7,TWICE\n"
            "FNDA:1,START\n"
            "FNDA:3,TWICE\n"
            "FNF:2\n"
            "FNH:2\n"
            "BRDA:4,0,0,2\n"
            "BRDA:4,0,1,1\n"
            "BRDA:5,0,0,0\n"
            "BRDA:5,0,1,1\n"
            "BRF:4\n"
            "BRH:3\n"
            "DA:1,1\n"
            "DA:2,1\n"
            "DA:3,3\n"
            "DA:4,3\n"
            "DA:5,1\n"
            "DA:6,1\n"
            "DA:7,3\n"
            "DA:8,3\n"
            "LF:8\n"
            "LH:8\n"
            "end_of_record\n");
}

// The report that could not be written is the one named, with the reason its own write gave; the
// other, written whole, is kept.
TEST(Reports, AFailedReportIsNamedAndTheOtherKept) {
  testing::ScratchFolder folder;
  const std::string full = folder.FullDevice();
  ASSERT_FALSE(full.empty());
  ExecutionReports reports;
  reports.profile.name = full;
  reports.coverage.name = "cov.info";
  IoError error;
  ASSERT_TRUE(CreateReportFiles(reports, error)) << IoErrorText(error);
  EXPECT_FALSE(CommitReportFiles(reports, SourceView{}, error));
  EXPECT_EQ(error.file, full);
  EXPECT_EQ(error.reason, "No space left on device");
  EXPECT_TRUE(folder.Exists("cov.info"));
}

// Interrupt vectors at 0 and 2 in an absolute block, the main program in the module's program
// section after them under a label of its own: the vector that the interrupt goes to must not
// swallow the main program, nor a function run on into the next module.
TEST(Reports, FunctionsStartWithEachModulesCode) {
  const char vectorsAndMain[] =
      "QUARN DEBUG INFORMATION 1\n"
      "LINKED 01-04-27 10:30:00 VEC.LOD\n"
      "MODULE 01-04-27 10:29:59 MAIN\n"
      "FILE 1 main.asm\n"
      "WORD 1 1 ABSOLUTE 0000 F900\n"
      "WORD 1 1 ABSOLUTE 0001 0020\n"
      "WORD 1 2 ABSOLUTE 0002 F900\n"
      "WORD 1 2 ABSOLUTE 0003 0030\n"
      "WORD 1 3 PROGRAM 0020 7F82\n"
      "WORD 1 4 PROGRAM 0021 F900\n"
      "WORD 1 4 PROGRAM 0022 0021\n"
      "SYMBOL START LABEL PROGRAM 0020 1 3\n"
      "MODULE 01-04-27 10:29:59 ISR\n"
      "FILE 1 isr.asm\n"
      "WORD 1 1 PROGRAM 0030 7F8D\n"
      "END\n";
  SourceView source;
  std::string problem;
  ASSERT_TRUE(debug_info::ParseDebugInfo(vectorsAndMain, source.info, problem)) << problem;
  source.lookup = debug_info::BuildLookup(source.info);
  ExecutionCounts counts;
  EnterCall(counts, 0x21, 2, 0x21);
  std::string starts;
  for (const FunctionStart& function : FunctionStarts(counts, source))
    starts += std::to_string(function.address) + " " + function.name + "\n";
  EXPECT_EQ(starts, "0 0x0000\n2 0x0002\n32 START\n48 0x0030\n");
}

// A stop within a second of the last write is not written at once; before the session waits for
// its next line it is, so that a signal during the wait leaves the counts of that stop.
TEST(Reports, TheLastStopIsWrittenBeforeTheSessionWaits) {
  Session s;
  RunLoop(s, false);
  ExecutionReports reports;
  reports.profile.name = "prof.out";
  IoError error;
  ASSERT_TRUE(CreateReportFiles(reports, error)) << IoErrorText(error);
  reports.counts = std::move(s.counts);
  RefreshReportFiles(reports, s.source);
  const std::string scratch = reports.profile.output.scratch;
  EXPECT_EQ(s.folder.Read(scratch).find("totals: 26 15\n"), std::string::npos);
  CatchUpReportFiles(reports, s.source);
  EXPECT_NE(s.folder.Read(scratch).find("totals: 26 15\n"), std::string::npos);
  AbandonOutput(reports.profile.output);
}

}  // namespace
}  // namespace quarn
