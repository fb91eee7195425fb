// The built quarnemu as a user meets it: a hand-written load file, a script on standard input,
// the screen on standard output, and the exit status.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::Opening;
using testing::Prompt;
using testing::Screen;

class QuarnemuProgram : public testing::FolderTest {
 protected:
  // Runs the program with `script` as its input; returns its output.
  std::string Run(const std::string& script, const std::string& arguments = "") {
    Make("script.txt", script);
    std::string command = std::string(QUARN_BINARY_DIR) + "/simulator/quarnemu " + arguments +
                          " <script.txt >screen.txt 2>errors.txt";
    int result = std::system(command.c_str());
    status_ = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    std::ifstream screen("screen.txt", std::ios::binary);
    std::stringstream contents;
    contents << screen.rdbuf();
    return contents.str();
  }
  int status_ = -1;
};

TEST_F(QuarnemuProgram, LoadsRunsAndShowsAHandWrittenProgram) {
  // At 0x10: LACK 7, SACL 0, LT 0, MPYK 6, PAC, SACL 1, B 0x16 (to itself). The first record also
  // carries a checksum and a sequence number, as the linker writes them.
  Make("mac.lod", "00008MAC     90010B7E07B5000B6A00B8006B7F8EB5001BF900B00167ABCD         00000001\n");
  // No Q: the end of the script ends the session.
  std::string screen = Run("0\nL\nMAC.LOD\nR\nRAMH\n0\n", "ignored arguments");
  std::string zeros = "      0      0      0      0      0      0      0      0";
  EXPECT_EQ(screen,
            Opening() + Prompt("L") + Screen({"", "ENTER A NEW OBJECT FILEMAC.LOD",
                                              "* * * * LOADING PROGRAM \"MAC     \" * * * *"}) +
                Prompt("R") +
                Screen({"", ">>PC=  16    OPCODE=F900    B                       PREVIOUS PC=  15", "",
                        "         ARP      AR0      AR1     TREG        PREG         ACC        CLK",
                        "INTEGER    0        0        0        7          42          42          7",
                        "HEX        0        0        0        7          2A          2A          7", "",
                        ">>STK=   0    0    0    0          DP = 0      INTF= 0      OV = 0",
                        "                                   BIO= 1      INTM= 0      OVM= 0",
                        ">>> BRANCHING TO SELF <<<"}) +
                Prompt("RAMH") +
                Screen({"", "ENTER  0  TO DISPLAY ADDRESSES >0  - >47", "       1  TO DISPLAY ADDRESSES >48 - >8F0",
                        "", ">>ADDRESS", "    0      7     2A      0      0      0      0      0      0",
                        "    8" + zeros, "   10" + zeros, "   18" + zeros, "   20" + zeros, "   28" + zeros,
                        "   30" + zeros, "   38" + zeros, "   40" + zeros, "",
                        "ENTER COMMAND (HELP=<CR>):  ", "", "* * * * EXECUTION OF JOURNAL FILE COMPLETE * * * *"}));
  EXPECT_EQ(status_, 0);
}

TEST_F(QuarnemuProgram, ADebuggingSessionWithPortFilesAndItsJournalReplayed) {
  // At 0: LARK AR0,3; LARP AR0; 2 IN >10,PA0; LAC >10,1; SACL >11; OUT >11,PA1; BANZ 2; 8 B 8.
  // Four words from port 0, doubled onto port 1.
  Make("scale.lod", "00000SCALE   90000B7003B6880B4010B2110B5011B4911BF400B0002BF900B0008\n");
  Make("in.txt", "1\n2\n3\nFFFF\n");
  std::string screen = Run("0\nJF\nrun.jnl\nL\nscale.lod\nSI\n0\nin.txt\nSO\n1\nout.txt\nBDW\n11\n11\nR\n"
                           "RB\n1\nC\nQ\n");
  // The write of >11 stops the run after the first SACL, with the first word doubled.
  std::size_t stop = screen.find(">>> DATA RAM BREAKPOINT #  1 <<<");
  ASSERT_NE(stop, std::string::npos) << screen;
  EXPECT_NE(screen.rfind(">>PC=   4    OPCODE=5011    SACL", stop), std::string::npos) << screen;
  EXPECT_NE(screen.find(">>> BRANCHING TO SELF <<<", stop), std::string::npos) << screen;
  EXPECT_EQ(status_, 0);
  const std::string doubled = "0002\n0004\n0006\nFFFE\n";
  EXPECT_EQ(folder_.Read("out.txt"), doubled);
  // A new session replays the journal, and the output file is written again the same.
  folder_.Write("out.txt", "");
  Run("0\nEX\nrun.jnl\nQ\n");
  EXPECT_EQ(folder_.Read("out.txt"), doubled);
}

TEST_F(QuarnemuProgram, QuitEndsWithStatusZeroAndVersionIsAnswered) {
  EXPECT_EQ(Run("1\nQUIT\nST\n"), Opening('1') + Prompt("QUIT"));
  EXPECT_EQ(status_, 0);
  EXPECT_NE(Run("", "--version").find("quarnemu"), std::string::npos);
  EXPECT_EQ(status_, 0);
}

// What a terminal shows until `text` appears, or until a deadline passes (a generous one by default:
// it only bounds a failing test).
std::string ReadUntil(int terminal, std::string_view text, int milliseconds = 20000) {
  std::string shown;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    pollfd waiting{terminal, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    char bytes[4096];
    ssize_t count = read(terminal, bytes, sizeof bytes);
    if (count <= 0) break;
    shown.append(bytes, static_cast<std::size_t>(count));
  } while (shown.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline);
  return shown;
}

TEST(QuarnemuOnATerminal, AKeyStopsARunThatNeverEnds) {
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(QUARN_BINARY_DIR "/simulator/quarnemu", "quarnemu", static_cast<char*>(nullptr));
    _exit(127);
  }
  ReadUntil(terminal, "OPERATION ");
  // Two branches that jump to each other: only the key can end this run.
  std::string script = "0\nROM\n0\nF900\n\n2\n\nF900\n\n0\nQ\nR\n";
  ASSERT_EQ(write(terminal, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  ReadUntil(terminal, "   3 =    0", 2000);  // the echo of typed-ahead lines may break the text up
  usleep(100000);  // let the run begin; a key typed ahead of it stops it just the same
  ASSERT_EQ(write(terminal, "x", 1), 1);
  std::string shown = ReadUntil(terminal, "STOPCD =   5000");
  EXPECT_NE(shown.find("STOPCD =   5000"), std::string::npos) << shown;
  // The terminal is back in line mode: Q is read as a command and ends the program.
  ASSERT_EQ(write(terminal, "Q\n", 2), 2);
  int status = 0;
  pid_t ended = 0;
  // Once the program has closed the terminal a read returns at once, while the exit itself (a large
  // sanitized process) can still take a while: each round waits its own 50 ms.
  for (int wait = 0; wait < 400 && ended == 0; ++wait) {
    ReadUntil(terminal, "", 50);
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(50000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "quarnemu did not end after Q";
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(terminal);
}

}  // namespace
}  // namespace quarn
