// The journal and command files: what the journal receives, a journal replayed by EX reproducing
// its session, the end of a command file under a question, and command files that call files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Program;
using testing::Prompt;
using testing::Screen;

// Screen gives the blank line before the banner as well. Where a file ends at the command prompt,
// the expected text is Prompt("") followed by this.
const std::string kComplete = Screen({"", "* * * * EXECUTION OF JOURNAL FILE COMPLETE * * * *"});

class Journal : public testing::FolderTest {};

// LACK 7, SACL >20, then NOPs.
const auto kProgram = Program(0, {0x7E07, 0x5020, 0x7F80, 0x7F80});

TEST_F(Journal, ReceivesEveryCommandAndAnswerButNotFileNamesOfItsOwn) {
  // EX names an absent file, so reading goes on from the console with STR. The empty name given to
  // the second JF leaves run.jnl open, which is why SI and SO still reach it.
  PlayCommands(
      "JF\nrun.jnl\nRAM\n10\n1234\n\nQ\nACC\nFFFFFFFB\nBDP\nX1\nBER\n3\n0\nSS\n\n-\nEX\nnone.cmd\nSTR\nt.trc\nJF\n\n"
      "SI\n2\nin.txt\nSO\n3\nout.txt\nQ\n",
      kProgram);
  // The JF that opens the journal and the Q that ends the session are absent. Commands are padded
  // to six columns. The names given to EX, STR and JF are left out, while those given to SI and SO
  // are kept.
  EXPECT_EQ(folder_.Read("run.jnl"),
            Screen({"RAM   ", "10", "1234", "", "Q", "ACC   ", "FFFFFFFB", "BDP   ", "X1", "BER   ", "3 ", "0 ",
                    "SS    ", " ", "-", "EX    ", "STR   ", "JF    ", "SI    ", "2", "in.txt", "SO    ", "3",
                    "out.txt"}));
}

// Names were cut to 80 characters, so two long names that differ past it wrote the same file. A
// name longer than the question allows is refused, at every question for a file.
TEST_F(Journal, ANameLongerThanTheQuestionAllowsIsRefused) {
  const std::string longName = std::string(84, 'n') + "_journal";  // 92 characters
  const std::string refused = Screen({"", "* * * FILE NAME TOO LONG (AT MOST 80 CHARACTERS) * * *"});
  for (const char* command : {"JF", "STR", "EX", "L"}) {
    std::string shown = PlayCommands(std::string(command) + "\n" + longName + "\n").transcript;
    EXPECT_TRUE(shown.ends_with(longName + "\n" + refused)) << shown;
  }
  // SI and SO ask for a port first, so the name is their second answer.
  for (const char* command : {"SI", "SO"}) {
    std::string shown = PlayCommands(std::string(command) + "\n1\n" + longName + "\n").transcript;
    EXPECT_TRUE(shown.ends_with(longName + "\n" + refused)) << shown;
  }
  // A name cut to 80 characters and then used would have left a file of 80 n's here.
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 0"), 0);
  // Blanks around a name of 80 characters do not count.
  const std::string longest(80, 'j');
  // The line typed is 84 characters long, but the name is 80 once its blanks are dropped, so it is
  // accepted.
  PlayCommands("JF\n  " + longest + "  \n");
  EXPECT_TRUE(folder_.Exists(longest));
}

TEST_F(Journal, ReplayedByExReproducesTheSession) {
  std::string session = "RAM\n10\n1234\n\n5\nQ\nACC\nFFFFFFFB\nBDR\n20\n20\nBER\n1\n0\nSS\n\n-\nR\nT\n8000\n";
  // Both sessions start from the same program and differ only in where the commands come from. The
  // journal must be complete on disk when the first PlayCommands returns, because the second reads
  // it.
  testing::Played recorded = PlayCommands("JF\nrun.jnl\n" + session, kProgram);
  testing::Played replayed = PlayCommands("EX\nrun.jnl\n", kProgram);
  const Machine& a = recorded.emu->machine;
  const Machine& b = replayed.emu->machine;
  EXPECT_EQ(b.data, a.data);
  EXPECT_EQ(b.data[0x10], 0x1234);
  // The session has an empty answer between 1234 and 5, and the 5 still lands in the word after
  // >10. The journal has to keep that empty line for the replay to give RAM the same answers.
  EXPECT_EQ(b.data[0x11], 5);
  EXPECT_EQ(b.regs.acc, a.regs.acc);
  // T is a signed 16-bit word, so the answer 8000 reads back as -32768.
  EXPECT_EQ(b.regs.t, -32768);
  EXPECT_EQ(b.regs.pc, a.regs.pc);
  EXPECT_EQ(b.control.clk, a.control.clk);
  EXPECT_EQ(b.breaks.count, 1);
  EXPECT_EQ(b.breaks.errorBreakMask, a.breaks.errorBreakMask);
  EXPECT_EQ(b.control.stopCode, a.control.stopCode);
  EXPECT_EQ(b.control.stopCode, kStopProgramAbove4095);
  // The journal holds each command as six columns, and they are shown as read.
  EXPECT_TRUE(replayed.transcript.ends_with(Prompt("T     ") +
                                            Screen({"", "PRESENT VALUE OF THE T REGISTER", ">   0",
                                                    "ENTER NEW VALUE (IN HEX)8000"}) +
                                            Prompt("") + kComplete))
      << replayed.transcript;
}

TEST_F(Journal, ANewNameReplacesTheJournalAndOneThatFailsKeepsIt) {
  std::string shown = PlayCommands("JF\nfirst.jnl\nACC\n1\nJF\nmissing/x.jnl\nP\n2\nJF\nsecond.jnl\nT\n3\n").transcript;
  // JF shows the current name padded to 80 columns: 9 characters and 71 blanks.
  std::string name = "first.jnl" + std::string(71, ' ');
  EXPECT_NE(shown.find(Prompt("JF") + Screen({"", "JOURNAL FILE = " + name, "ENTER NEW FILE NAMEmissing/x.jnl",
                                              "* * * JOURNAL FILE NOT CREATED: missing/x.jnl: No such file or "
                                              "directory * * *"})),
            std::string::npos)
      << shown;
  // The failed JF is recorded without its name, and P and 2 still arrive here. The JF that
  // succeeds is also written to the old journal, so second.jnl starts with T.
  EXPECT_EQ(folder_.Read("first.jnl"), Screen({"ACC   ", "1", "JF    ", "P     ", "2", "JF    "}));
  EXPECT_EQ(folder_.Read("second.jnl"), Screen({"T     ", "3"}));
}

class CommandFile : public testing::FolderTest {};

TEST_F(CommandFile, ReadsCommandsAndAnswersThenHandsBackToTheConsole) {
  Make("set.cmd", "ACC\n12\nP\n");  // ends while P asks for its value
  testing::Played played = PlayCommands("EX\nset.cmd\nT\n5\n");
  // P's question is left without an answer and the banner follows it directly, with no empty
  // prompt between. T and its 5 then come from the console, not from the file.
  EXPECT_EQ(played.transcript,
            Prompt("EX") + Screen({"", "ENTER FILE NAMEset.cmd"}) + Prompt("ACC") +
                Screen({"", "PRESENT ACCUMULATOR VALUE", ">       0", "ENTER NEW VALUE (IN HEX)12"}) + Prompt("P") +
                Screen({"", "PRESENT VALUE OF THE P REGISTER", ">       0"}) + "ENTER NEW VALUE (IN HEX)\n" + kComplete +
                Prompt("T") + Screen({"", "PRESENT VALUE OF THE T REGISTER", ">   0", "ENTER NEW VALUE (IN HEX)5"}));
  EXPECT_EQ(played.emu->machine.regs.acc, 0x12);
  EXPECT_EQ(played.emu->machine.regs.t, 5);
}

TEST_F(CommandFile, TheEndOfTheFileAbandonsTheCommandReading) {
  Make("half.cmd", "BDR\n10\n");
  Make("clock.cmd", "TIC\n10\n2\nCC\n");
  // BDR has only its first answer when the file ends, so no breakpoint may be left half entered.
  EXPECT_EQ(PlayCommands("EX\nhalf.cmd\n").emu->machine.breaks.count, 0);
  // CC abandoned takes no new value and does not move the due time.
  testing::Played played = PlayCommands("EX\nclock.cmd\n", [](Machine& m) { m.control.clk = 0x100; });
  // TIC set the due time to the clock plus the period, >100 + >10. A value taken by CC would have
  // shifted it along with the clock.
  EXPECT_EQ(played.emu->machine.timed.dueTime, 0x110);
}

TEST_F(CommandFile, NamesThatCannotBeExecuted) {
  ::mkdir("folder.cmd", 0755);
  // Each name gets the same message and is not asked for again. /dev/zero can be opened but would
  // supply a line without end.
  for (const char* name : {"absent.cmd", "folder.cmd", "", "/dev/zero"})
    EXPECT_EQ(PlayCommands(std::string("EX\n") + name + "\n").transcript,
              Prompt("EX") + Screen({"", std::string("ENTER FILE NAME") + name, "",
                                     "* * *   ERROR OPENING SELECTED FILE   * * *"}))
        << name;
}

TEST_F(CommandFile, ExInsideAFileSwitchesToTheNewFile) {
  Make("a.cmd", "EX\nb.cmd\nACC\n9\n");
  Make("b.cmd", "P\n4\n");
  testing::Played played = PlayCommands("EX\na.cmd\n");
  // The ACC and 9 after EX in a.cmd are not read: the switch does not return to the calling file,
  // and the end of b.cmd ends the chain.
  EXPECT_EQ(played.emu->machine.regs.acc, 0);
  EXPECT_EQ(played.emu->machine.regs.p, 4);
  EXPECT_TRUE(played.transcript.ends_with("ENTER NEW VALUE (IN HEX)4\n" + Prompt("") + kComplete)) << played.transcript;
}

TEST_F(CommandFile, AFileThatComesRoundAgainIsRefusedAndTheChainEnds) {
  Make("self.cmd", "ACC\n1\nEX\nself.cmd\nP\n2\n");
  testing::Played played = PlayCommands("EX\nself.cmd\n");
  EXPECT_NE(played.transcript.find(Prompt("EX") + Screen({"", "ENTER FILE NAMEself.cmd", "",
                                                          "* * *   COMMAND FILE IS ALREADY BEING EXECUTED   * * *"}) +
                                   Prompt("P")),
            std::string::npos)
      << played.transcript;
  // The refusal leaves the current file open at its next line, so P and 2 after the refused EX
  // still take effect.
  EXPECT_EQ(played.emu->machine.regs.p, 2);
  // The two files call each other in a different letter case, so a comparison of names as typed
  // would miss the loop. a.cmd is refused even though b.cmd is the one being read by then.
  Make("a.cmd", "EX\nB.CMD\n");
  Make("b.cmd", "ACC\n7\nEX\nA.cmd\nT\n3\n");
  played = PlayCommands("EX\na.cmd\nEX\na.cmd\n");
  // Each chain from the console starts afresh, so the second EX from the console runs again.
  EXPECT_EQ(played.emu->machine.regs.t, 3);
  // The refusal must appear twice, once for each EX typed at the console. T alone would be 3 after
  // a single chain.
  std::size_t first = played.transcript.find("ALREADY BEING EXECUTED");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(played.transcript.find("ALREADY BEING EXECUTED", first + 1), std::string::npos);
}

TEST_F(CommandFile, AnyBytesAreReadAsLinesAndEnd) {
  // The length is given because the bytes include a NUL, which would otherwise end the string. Six
  // takes the five bytes written and the literal's closing NUL. The last line has no newline.
  Make("noise.cmd", std::string("R\0N\x01\xff", 6) + "\nDT\n" + std::string(200000, 'x'));
  std::string shown = PlayCommands("EX\nnoise.cmd\n").transcript;
  // The unfinished last line still counts as a command, and only its first 80 characters are shown
  // before it is refused.
  EXPECT_TRUE(shown.ends_with(Prompt(std::string(80, 'x')) + Screen({"", "* * * INVALID COMMAND * * *"}) +
                              Prompt("") + kComplete))
      << shown.substr(0, 400);
}

}  // namespace
}  // namespace quarn
