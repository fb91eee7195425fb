// quarnemu with debug information: a program of two modules and a COPY file (fixtures/debug),
// assembled and linked with --debug-info, stepped with its labels and source lines shown, a
// breakpoint set by name, the source shown by SRC; the warnings for information that does not
// fit; and the load file's own symbols as labels when no information is named.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Prompt;
using testing::Screen;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/simulator/tests/fixtures/debug/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program of the kit in the current folder; its exit status, standard output in out.txt.
int RunTool(const std::string& program, const std::string& arguments, const std::string& input = "/dev/null") {
  std::string command = std::string(QUARN_BINARY_DIR) + "/" + program + " " + arguments + " <" + input +
                        " >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SourceSession : public testing::FolderTest {
 protected:
  void SetUp() override {
    setenv("SOURCE_DATE_EPOCH", "315532800", 1);
    for (const char* name : {"main.asm", "loop.cpy", "sub.asm", "prog.ctl"}) Make(name, Fixture(name));
    ASSERT_EQ(RunTool("assembler/quarnmac", "--debug-info 'main;'"), 0);
    ASSERT_EQ(RunTool("assembler/quarnmac", "--debug-info 'sub;'"), 0);
    ASSERT_EQ(RunTool("linker/quarnbnd", "--debug-info 'prog;'"), 0);
  }
  std::string Session(const std::string& options, const std::string& script) {
    Make("script.txt", script);
    EXPECT_EQ(RunTool("simulator/quarnemu", options, "script.txt"), 0);
    return folder_.Read("out.txt");
  }
};

// The last two lines of a status display with the stack empty or one level deep.
const std::string kFlags = "                                   BIO= 1      INTM= 0      OVM= 0\n";
const std::string kFlagsOneLevel = "         *                         BIO= 1      INTM= 0      OVM= 0\n";

constexpr std::string_view kScript = "0\nL\nprog.lod\nBIAQ\n=subr\nDB\nSS\n\n-\nSRC\nR\nSRC LOOP\nSRC nosuch\nQ\n";

TEST_F(SourceSession, StepsShowTheLabelAndTheSourceLine) {
  std::string shown = Session("--debug-info prog.qdb", std::string(kScript));
  // The breakpoint's address came from its name.
  EXPECT_NE(shown.find("ENTER THE ADDRESS (IN HEX)=subr\n"), std::string::npos);
  EXPECT_NE(shown.find(" 1      BIAQ        > 106\n"), std::string::npos) << shown;
  // Each stop: the status display, then where the instruction it shows stands.
  EXPECT_NE(shown.find(kFlags + "  AT START  main.asm:5  START  LACK 1\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find(kFlags + "  AT LOOP  loop.cpy:1  LOOP   ADD  ONE\n"), std::string::npos);
  EXPECT_NE(shown.find(kFlagsOneLevel + "  AT SUBR  sub.asm:3  SUBR   SACL 2\n\n"
                       ">>> INSTRUCTION ACQUISITION BREAK POINT #  1     <<<\n"),
            std::string::npos);
  const std::string around = Screen({"", "loop.cpy", " >    1 LOOP   ADD  ONE", "      2        CALL SUBR"});
  EXPECT_NE(shown.find(Prompt("SRC") + around), std::string::npos);
  EXPECT_NE(shown.find(Prompt("SRC LOOP") + around), std::string::npos);
  EXPECT_NE(shown.find(Prompt("SRC nosuch") + "\n* * * UNKNOWN NAME nosuch * * *\n"), std::string::npos);
}

TEST_F(SourceSession, WithoutTheOptionNothingIsAdded) {
  // No breakpoint is set, so no R: the program would run for ever.
  std::string shown = Session("", "0\nL\nprog.lod\nBIAQ\n=subr\nSS\n-\nSRC\nSRC LOOP\n\nQ\n");
  EXPECT_EQ(shown.find("  AT "), std::string::npos);
  EXPECT_NE(shown.find("ENTER THE ADDRESS (IN HEX)=subr\n>>> ERROR<<< INVALID INPUT\n"), std::string::npos);
  EXPECT_NE(shown.find(Prompt("SRC") + "\n* * * INVALID COMMAND * * *\n"), std::string::npos);
  EXPECT_NE(shown.find(Prompt("SRC LOOP") + "\n* * * INVALID COMMAND * * *\n"), std::string::npos);
  EXPECT_EQ(shown.find("SRC      ="), std::string::npos);
}

TEST_F(SourceSession, InformationThatDoesNotFitIsSaidOnceAndStillUsed) {
  // Older than the load file.
  std::filesystem::last_write_time("prog.qdb", std::filesystem::last_write_time("prog.lod") - std::chrono::hours(1));
  std::string shown = Session("--debug-info prog.qdb", "0\nL\nprog.lod\nSS\n-\nQ\n");
  EXPECT_NE(shown.find("* * * * LOADING PROGRAM \"PROG    \" * * * *\n"
                       "* * * DEBUG INFORMATION prog.qdb IS OLDER THAN THE LOAD FILE * * *\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("  AT START  main.asm:5  START  LACK 1\n"), std::string::npos);
  // Words that are not those of memory.
  Make("other.lod", "K0000OTHER   90100B7E01B1234\n");
  std::filesystem::last_write_time("prog.qdb", std::filesystem::last_write_time("other.lod") + std::chrono::hours(1));
  shown = Session("--debug-info prog.qdb", "0\nL\nother.lod\nQ\n");
  EXPECT_NE(shown.find("* * * DEBUG INFORMATION prog.qdb DIFFERS FROM MEMORY AT >0101 * * *\n"), std::string::npos)
      << shown;
  // A file that cannot be read: one line, and the session as without it.
  shown = Session("--debug-info gone.qdb", "0\nQ\n");
  EXPECT_EQ(shown.substr(0, shown.find('\n') + 1),
            "* * * DEBUG INFORMATION NOT READ: gone.qdb: No such file or directory * * *\n");
  EXPECT_EQ(RunTool("simulator/quarnemu", "--debug-info"), 2);
  EXPECT_EQ(folder_.Read("err.txt"), "quarnemu: --debug-info names no file\n");
}

// The options with their values, in any order.
TEST_F(SourceSession, TheOptionStandsWithTheOthers) {
  std::string shown = Session("--coverage cov.info --debug-info prog.qdb --profile prof.out", "0\nL\nprog.lod\nSS\n-\nQ\n");
  EXPECT_NE(shown.find("  AT START  main.asm:5  START  LACK 1\n"), std::string::npos) << shown;
  EXPECT_TRUE(folder_.Exists("cov.info"));
  EXPECT_TRUE(folder_.Exists("prof.out"));
}

// A journal keeps SRC's operand, so that the replay shows the same source.
TEST_F(SourceSession, AJournalKeepsTheOperand) {
  Session("--debug-info prog.qdb", "0\nJF\nj.txt\nL\nprog.lod\nSRC LOOP\nQ\n");
  EXPECT_NE(folder_.Read("j.txt").find("SRC LOOP\n"), std::string::npos) << folder_.Read("j.txt");
}

class LoadFileSymbols : public testing::FolderTest {};

// Without --debug-info the load file's symbols name the addresses; there are no lines to show.
TEST_F(LoadFileSymbols, NameTheAddressesOfTheStops) {
  Make("sym.lod", "K0000SMALL   90100B7E01B7F80B7F80G0100START G0101NEXT  H0007SEVEN 7F5FDF\n");
  testing::Played played = PlayCommands("L\nsym.lod\nSS\n\n\n-\nPC\n=seven\nSRC\n\n");
  const std::string& shown = played.transcript;
  EXPECT_NE(shown.find(kFlags + "  AT START\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find(kFlags + "  AT NEXT\n"), std::string::npos);
  EXPECT_NE(shown.find(kFlags + "  AT NEXT+1\n"), std::string::npos);
  EXPECT_EQ(played.emu->machine.regs.pc, 7);  // an absolute symbol is a value, not a label
  EXPECT_NE(shown.find(Prompt("SRC") + "\n* * * NO SOURCE LINE FOR >0102 * * *\n"), std::string::npos);
  // With names the main help lists SRC.
  EXPECT_NE(shown.find("   SS       = SINGLE STEP\n   SRC      = SHOW THE SOURCE AROUND PC (SRC NAME: AROUND A LABEL)\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quarn
