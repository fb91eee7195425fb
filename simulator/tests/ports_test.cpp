// Port files and timed interrupts: input files feeding an IN loop round and round, their errors,
// RSI, output files receiving OUTs, LF, and the requests of TIC counted by the program itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <csignal>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Program;
using testing::Prompt;
using testing::Screen;

const std::string kContinue = Screen({"", "ENTER <CR> TO CONTINUE"}) + "      \"-\" TO RETURN TO MAIN";

// 0 IN *+,PA3 (AR0 from >20 on), 1 OUT >10,PA1 (whatever >10 holds), 2 B 0: a loop of three
// instructions that stores each input word at the next address.
const auto kInLoop = Program(0, {0x43A8, 0x4910, 0xF900, 0x0000});
void InLoop(Machine& m) {
  kInLoop(m);
  m.regs.ar[0] = 0x20;
  m.data[0x10] = -1;
}

class PortFiles : public testing::FolderTest {
 protected:
  // The words the IN loop stored, from >20 on.
  static std::vector<int> Stored(const Machine& m, int count) {
    std::vector<int> words;
    for (int i = 0; i < count; ++i) words.push_back(m.data[static_cast<std::size_t>(0x20 + i)]);
    return words;
  }
};

TEST_F(PortFiles, AnInputFileIsReadRoundAndRoundAndOutputsGoToTheirFile) {
  Make("three.txt", "1\n2\n3\n");
  // Seven passes of the loop: 21 instructions, >15.
  testing::Played played = PlayCommands("SI\n3\nthree.txt\nSO\n1\nout.txt\nNB\n15\nR\n", InLoop);
  EXPECT_EQ(Stored(played.emu->machine, 7), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(folder_.Read("out.txt"), Screen({"FFFF", "FFFF", "FFFF", "FFFF", "FFFF", "FFFF", "FFFF"}));
  EXPECT_EQ(played.transcript.find("ENTER INPUT VALUE"), std::string::npos);
  EXPECT_EQ(played.transcript.find("OUTPUT VALUE"), std::string::npos);
}

TEST_F(PortFiles, WordsOfEveryForm) {
  // Only the first four characters count, blanks left out; four digits from 8 up are negative.
  Make("forms.txt", "   5\n0005\n5   \nFFFF\n8000\n\n7FFF\n12345\n\r\n");
  testing::Played played = PlayCommands("SI\n3\nforms.txt\nNB\n1B\nR\n", InLoop);
  EXPECT_EQ(Stored(played.emu->machine, 9), (std::vector<int>{5, 5, 5, -1, -32768, 0, 0x7FFF, 0x1234, 0}));
}

TEST_F(PortFiles, AnOutputFileIsReplacedByTheFirstOutAndSeesEveryWordAtTheStop) {
  Make("out.txt", "old\n");
  // 0 LACK >2A, 1 SACL >10, 2 OUT >10,PA1, 3 B 3; then 5 IN >11,PA4 reads the file the OUT wrote,
  // which must hold the word once the first run has stopped.
  auto program = Program(0, {0x7E2A, 0x5010, 0x4910, 0xF900, 0x0003, 0x4411, 0xF900, 0x0006});
  testing::Played played = PlayCommands("SO\n1\nout.txt\nR\nSI\n4\nout.txt\nPC\n5\nR\n", program);
  EXPECT_EQ(played.emu->machine.data[0x11], 0x2A);
  EXPECT_EQ(folder_.Read("out.txt"), "002A\n");
  // SO alone makes the file but leaves what it holds.
  PlayCommands("SO\n2\nmade.txt\nSO\n3\nout.txt\n");
  EXPECT_TRUE(folder_.Exists("made.txt"));
  EXPECT_EQ(folder_.Read("out.txt"), "002A\n");
}

// 0 OUT >10,PA1, 1 B 0: an OUT at every other instruction.
const auto kOutLoop = Program(0, {0x4910, 0xF900, 0x0000});

// A port file that could not be written stopped mid-line and nothing was said. Now the failure is
// reported as the journal's is, when the port is closed.
TEST_F(PortFiles, AnOutputThatCannotBeWrittenIsReportedWhenThePortIsClosed) {
  if (mknod("full", S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "a device node needs root";
  std::string shown = PlayCommands("SO\n1\nfull\nNB\n100\nR\n", kOutLoop).transcript;
  EXPECT_TRUE(shown.ends_with(Prompt("Q") + Screen({"* * * PORT FILE NOT WRITTEN: full: No space left on device * * *"})))
      << shown;
}

// A signal in the middle of a run took the old file's contents from the first OUT on. Now the
// values go beside the file, and a signal leaves the old one as it was.
TEST_F(PortFiles, ASignalDuringARunLeavesTheOldFile) {
  Make("out.txt", "old\n");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int polls = 0;
    KeyHook signalling{[](void* count) {
                         if (++*static_cast<int*>(count) == 3) raise(SIGTERM);
                         return false;
                       },
                       &polls};
    PlayCommands("SO\n1\nout.txt\nR\n", kOutLoop, signalling);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(folder_.Read("out.txt"), "old\n");
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 1"), 0);
}

// A new name given to an open port shows what the port wrote under the old name, and the values
// that follow go on into the same file, as before.
TEST_F(PortFiles, ANewNameForAnOpenPortLeavesTheValuesUnderTheOldOne) {
  PlayCommands("SO\n1\nfirst.txt\nNB\n2\nR\nSO\n1\nsecond.txt\nNB\n2\nR\n", kOutLoop);
  // One OUT of data word >10 (0 at power-up) in each run of two instructions.
  EXPECT_EQ(folder_.Read("first.txt"), Screen({"0000", "0000"}));
  EXPECT_EQ(folder_.Read("second.txt"), "");
}

TEST_F(PortFiles, InputThatGivesNoWordCompletesTheInWithZeroAndPauses) {
  Make("bad.txt", "1\nzz\n");
  Make("empty.txt", "");
  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"bad.txt", ">>> ERROR <<< INVALID INPUT\n"},
      {"empty.txt", "* * * NO DATA IN \"IN PORT\" FILE # 3 * * *\n"},
      {"absent.txt", "\n * * *   ERROR OPENING \"IN PORT\" FILE # 3 * * *\n"},
  };
  for (const Case& c : cases) {
    // A first word for bad.txt; the others fail at once. The failing IN completes: AR0 moves on.
    testing::Played played = PlayCommands(std::string("SI\n3\n") + c.file + "\nR\n-\n", InLoop);
    std::string shown = played.transcript;
    std::size_t message = shown.find(c.message);
    ASSERT_NE(message, std::string::npos) << c.file << "\n" << shown;
    EXPECT_TRUE(shown.ends_with(kContinue + "-\n")) << c.file << "\n" << shown;
    const Machine& m = played.emu->machine;
    bool bad = std::string(c.file) == "bad.txt";
    EXPECT_EQ(m.data[bad ? 0x21 : 0x20], 0) << c.file;
    EXPECT_EQ(m.regs.ar[0], bad ? 0x22 : 0x21) << c.file;
    EXPECT_FALSE(played.emu->singleStep) << c.file;
  }
}

TEST_F(PortFiles, ResetStartsTheFileAgain) {
  Make("three.txt", "1\n2\n3\n");
  // Two passes, RSI, two more: 1, 2, then 1, 2 again.
  testing::Played played = PlayCommands("SI\n3\nthree.txt\nNB\n6\nR\nRSI\n3\nNB\n6\nC\n", InLoop);
  EXPECT_EQ(Stored(played.emu->machine, 4), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_NE(played.transcript.find(Prompt("RSI") + Screen({"", "ENTER THE INPUT PORT (0,...,7)3",
                                                           "INPUT PORT FILE  # 3 HAS BEEN RESET "})),
            std::string::npos)
      << played.transcript;
}

TEST_F(PortFiles, PortNumbersAndNamesThatAreRefused) {
  // 8 to F name no port: SI asks again, RSI goes back to the prompt; RSI of a port without a file
  // cannot open one.
  testing::Played played = PlayCommands("SI\n9\nX\n2\nin.txt\nRSI\nF\nRSI\n5\nSO\n1\nmissing/out.txt\n");
  EXPECT_EQ(played.transcript,
            Prompt("SI") + Screen({"", "ENTER THE INPUT PORT (0,...,7)9", ">>> ERROR<<< INVALID INPUT",
                                   "ENTER THE INPUT PORT (0,...,7)X", ">>> ERROR<<< INVALID INPUT",
                                   "ENTER THE INPUT PORT (0,...,7)2", "ENTER FILE NAME FOR INPUTin.txt"}) +
                Prompt("RSI") + Screen({"", "ENTER THE INPUT PORT (0,...,7)F", ">>> ERROR<<< INVALID INPUT"}) +
                Prompt("RSI") + Screen({"", "ENTER THE INPUT PORT (0,...,7)5", "",
                                        "* * *   ERROR OPENING SELECTED FILE   * * *"}) +
                Prompt("SO") + Screen({"", "ENTER THE OUTPUT PORT (0,...,7)1", "ENTER FILE NAME FOR OUTPUTmissing/out.txt",
                                       "", "* * *   ERROR OPENING SELECTED FILE   * * *"}));
  EXPECT_TRUE(played.emu->inputPorts[2].assigned);
  EXPECT_FALSE(played.emu->outputPorts[1].assigned);
}

TEST_F(PortFiles, AnOutputNameWithANulByteIsRefusedAndTheFileBeforeItKept) {
  // The system would read the name only up to the NUL, and the OUT would replace "ab".
  Make("ab", "kept\n");
  std::string shown = PlayCommands(std::string("SO\n1\nab\0cd\nR\n", 13), Program(0, {0x4910, 0xF900, 0x0001})).transcript;
  EXPECT_NE(shown.find(Screen({"", "* * *   ERROR OPENING SELECTED FILE   * * *"}) + Prompt("R")), std::string::npos) << shown;
  EXPECT_NE(shown.find("* * * OUTPUT VALUE (IN HEX) IS    0\n"), std::string::npos) << shown;
  EXPECT_EQ(folder_.Read("ab"), "kept\n");
}

TEST_F(PortFiles, ListingShowsTheFirstFortyCharactersOfEachName) {
  std::string longName = "a123456789b123456789c123456789d123456789e12345";
  std::string shown = PlayCommands("SI\n0\n" + longName + "\nSO\n7\nout.txt\nLF\n").transcript;
  EXPECT_TRUE(shown.ends_with(Prompt("LF") +
                              Screen({"", "INPUT PORT #          FILE NAME", "_____ ____ _          ____ ____",
                                      "    0                 " + longName.substr(0, 40), "    1                 NONE",
                                      "    2                 NONE", "    3                 NONE",
                                      "    4                 NONE", "    5                 NONE",
                                      "    6                 NONE", "    7                 NONE", "",
                                      "OUTPUT PORT #         FILE NAME", "______ ____ _         ____ ____",
                                      "    0                 NONE", "    1                 NONE",
                                      "    2                 NONE", "    3                 NONE",
                                      "    4                 NONE", "    5                 NONE",
                                      "    6                 NONE", "    7                 out.txt"})))
      << shown;
}

// 0 B 7; the handler at the vector, 2: LAC >60, ADD >61 (which holds 1), SACL >60, EINT, RET;
// 7 NOP, 8 B 7: a loop of three cycles that the handler interrupts.
void CountingProgram(Machine& m) {
  Program(0, {0xF900, 0x0007, 0x2060, 0x0061, 0x5060, 0x7F82, 0x7F8D, 0x7F80, 0xF900, 0x0007})(m);
  m.data[0x61] = 1;
}

TEST(TimedInterrupt, RequestsAreCountedByTheProgram) {
  struct Case {
    const char* commands;
    int requests;
    int32_t active;  // afterwards
  };
  // Period >64 is 100 cycles; >200 instructions are well over 600 cycles; >40 instructions under 100.
  const Case cases[] = {
      {"TIC\n64\n3\nNB\n200\nR\n", 3, 0},
      {"TIC\n64\n0\nNB\n200\nR\n", 1, 0},  // a repeat count of 0 requests once
      {"TIC\n64\n3\nNB\n40\nR\n", 0, 1},   // not yet due
      {"TIC\n64\n3\nZTIC\nNB\n200\nR\n", 0, 0},
      {"TIC\nXYZ\nNB\n200\nR\n", 0, 0},     // an invalid period arms nothing
  };
  for (const Case& c : cases) {
    testing::Played played = PlayCommands(c.commands, CountingProgram);
    EXPECT_EQ(played.emu->machine.data[0x60], c.requests) << c.commands;
    EXPECT_EQ(played.emu->machine.timed.active, c.active) << c.commands;
  }
}

TEST(TimedInterrupt, EachPeriodCountsFromThePreviousRequest) {
  // The clock at each instruction's end: 2 after B 7, then 3, 5, 6, 8, ... The first request comes
  // at 101, the end of instruction >43; instruction >44 is the handler's LAC at 102, the next due
  // time 201. The second request comes at 201 (a NOP, instruction >87); after its handler the loop
  // goes on from the B, and instruction >CA is the NOP that ends at 300, one short of the due time.
  struct Case {
    const char* steps;
    int32_t clk;
    int32_t due;
    int requests;
  };
  for (const Case& c : {Case{"44", 102, 201, 0}, Case{"CA", 300, 301, 2}}) {
    testing::Played played = PlayCommands(std::string("TIC\n64\n3\nNB\n") + c.steps + "\nR\n", CountingProgram);
    const Machine& m = played.emu->machine;
    EXPECT_EQ(m.control.clk, c.clk) << c.steps;
    EXPECT_EQ(m.timed.dueTime, c.due) << c.steps;
    EXPECT_EQ(m.data[0x60], c.requests) << c.steps;
  }
}

TEST(TimedInterrupt, CommandsAndTheClock) {
  auto at500 = [](Machine& m) { m.control.clk = 0x500; };
  testing::Played played = PlayCommands("TIC\n64\n3\nZ\nZTIC\n", at500);
  EXPECT_EQ(played.transcript,
            Prompt("TIC") + Screen({"", "ENTER NUMBER OF CLOCK TICS TILL INTERRUPT64",
                                    "ENTER THE NUMBER OF TIMES TO REPEAT THE INTERRUPT CYCLE3"}) +
                Prompt("Z") + Screen({"", "CLOCK COUNTER HAS BEEN ZEROED"}) + Prompt("ZTIC") +
                Screen({"", "THE TIC COMMAND HAS BEEN DISABLED"}));
  EXPECT_EQ(played.emu->machine.control.clk, 0);
  EXPECT_EQ(played.emu->machine.timed.dueTime, 0x64);
  EXPECT_EQ(PlayCommands("TIC\n64\n3\n", at500).emu->machine.timed.dueTime, 0x564);
  EXPECT_EQ(PlayCommands("TIC\n64\n3\nCC\n1000\n", at500).emu->machine.timed.dueTime, 0x1064);
}

}  // namespace
}  // namespace quarn
