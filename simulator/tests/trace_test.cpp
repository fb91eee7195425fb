// The trace ring as TR, DT and STR show it: the samples since the last listing, oldest first, the
// wrapped ring, and the trace file with its first name, its appended listings and a new name.
#include <gtest/gtest.h>

#include <cstdio>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Program;
using testing::Prompt;
using testing::Screen;

// LACK 1, LARK AR0,5, LARK AR1,>FF, then B 3 to itself, which ends the run before it is sampled.
const auto kThreeSamples = Program(0, {0x7E01, 0x7005, 0x71FF, 0xF900, 0x0003});
const std::string kThreeLines = Screen({"", "PC=   0    ACC=       1    AR0=   0    AR1=   0",
                                        "PC=   1    ACC=       1    AR0=   5    AR1=   0",
                                        "PC=   2    ACC=       1    AR0=   5    AR1=  FF"});

// The listing line of an instruction at `pc` of an empty memory (ADD of word 0: nothing changes).
std::string EmptyMemoryLine(int pc) {
  char line[64];
  std::snprintf(line, sizeof line, "PC=%4X    ACC=       0    AR0=   0    AR1=   0\n", pc);
  return line;
}

TEST(Trace, ToggledOnAndOff) {
  testing::Played played = PlayCommands("TR\nTR\nTR\n");
  EXPECT_EQ(played.transcript, Prompt("TR") + Screen({"", "TRACE MODE IS ON"}) + Prompt("TR") +
                                   Screen({"", "TRACE MODE IS OFF"}) + Prompt("TR") + Screen({"", "TRACE MODE IS ON"}));
  EXPECT_EQ(played.emu->machine.trace.on, 1);
}

TEST(Trace, ListingShowsTheSamplesSinceTheLastListing) {
  // A second DT shows the same samples; a run after it starts the count again, and this run
  // (the branch to itself at once) takes none.
  std::string shown = PlayCommands("TR\nR\nDT\nDT\nR\nDT\n", kThreeSamples).transcript;
  std::string tail = Prompt("DT") + kThreeLines + Prompt("DT") + kThreeLines;
  ASSERT_NE(shown.find(tail), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with(">>> BRANCHING TO SELF <<<\n" + Prompt("DT") + "\n")) << shown;
}

TEST(Trace, NothingIsSampledWhileTraceIsOff) {
  EXPECT_TRUE(PlayCommands("R\nDT\n", kThreeSamples).transcript.ends_with(Prompt("DT") + "\n"));
}

TEST(Trace, MoreSamplesThanTheRingHoldsWrap) {
  // 300 instructions (NB counts in hexadecimal): the ring holds the last 256, from the 45th on.
  std::string shown = PlayCommands("TR\nNB\n12C\nR\nDT\n").transcript;
  std::string expected = Prompt("DT") + "\n>>> TRACE BUFFER HAS WRAPPED MORE THAN 256 SAMPLES   <<<\n\n";
  for (int pc = 44; pc < 300; ++pc) expected += EmptyMemoryLine(pc);
  EXPECT_TRUE(shown.ends_with(expected)) << shown.substr(shown.rfind(Prompt("DT")), 400);
}

TEST(Trace, TenSamplesAfterAListingAcrossTheRingsEnd) {
  // 250 samples fill slots 1 to 250; the next ten go into 251 to 256 and 1 to 4.
  std::string shown = PlayCommands("TR\nNB\nFA\nR\nDT\nNB\nA\nR\nDT\n").transcript;
  std::string expected = Prompt("DT") + "\n";
  for (int pc = 250; pc < 260; ++pc) expected += EmptyMemoryLine(pc);
  EXPECT_TRUE(shown.ends_with(expected)) << shown.substr(shown.rfind(Prompt("DT")));
}

class TraceFile : public testing::FolderTest {};

TEST_F(TraceFile, FirstNameAppendAndNewName) {
  std::string shown = PlayCommands("TR\nR\nSTR\nfirst.trc\nSTR\n\nSTR\nsecond.trc\n", kThreeSamples).transcript;
  EXPECT_NE(shown.find(Prompt("STR") + Screen({"", "ENTER TRACE BUFFER FILE NAME - NONE EXISTSfirst.trc"}) +
                       Prompt("STR") + Screen({"", "TRACE BUFFER FILE ALREADY EXISTS", "ENTER NEW NAME"}) +
                       Prompt("STR") + Screen({"", "TRACE BUFFER FILE ALREADY EXISTS", "ENTER NEW NAMEsecond.trc"})),
            std::string::npos)
      << shown;
  // Each line keeps its leading blank in the file; the blank name appended the second listing.
  const std::string listing = Screen({" ", " PC=   0    ACC=       1    AR0=   0    AR1=   0",
                                      " PC=   1    ACC=       1    AR0=   5    AR1=   0",
                                      " PC=   2    ACC=       1    AR0=   5    AR1=  FF"});
  EXPECT_EQ(folder_.Read("first.trc"), listing + listing);
  EXPECT_EQ(folder_.Read("second.trc"), listing);
}

TEST_F(TraceFile, ANameThatCannotBeWrittenIsSaidAndNothingElseChanges) {
  Make("kept.trc", "old listing\n");
  std::string shown = PlayCommands("STR\nmissing/t.trc\nSTR\nkept.trc\n").transcript;
  EXPECT_NE(shown.find("NONE EXISTSmissing/t.trc\n"
                       "* * * TRACE BUFFER FILE NOT CREATED: missing/t.trc: No such file or directory * * *\n" +
                       Prompt("STR") + "\nENTER TRACE BUFFER FILE NAME - NONE EXISTSkept.trc\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(folder_.Read("kept.trc"), " \n");
}

}  // namespace
}  // namespace quarn
