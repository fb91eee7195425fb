// The run's key watch on a pseudo-terminal, and its absence on a pipe.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/keyboard.h"

namespace quarn {
namespace {

TEST(KeyWatch, OnATerminalOneKeyIsSeenAndAllWaitingKeysAreDropped) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::FILE* terminal = fdopen(slave, "r");
  ASSERT_NE(terminal, nullptr);

  KeyWatch watch;
  BeginKeyWatch(watch, terminal);
  ASSERT_TRUE(watch.active);
  termios watching{};
  tcgetattr(slave, &watching);
  EXPECT_EQ(watching.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_FALSE(KeyPressed(watch));

  ASSERT_EQ(write(master, "ab", 2), 2);
  usleep(20000);  // the pty hands the bytes over asynchronously
  EXPECT_TRUE(KeyPressed(watch));
  EXPECT_FALSE(KeyPressed(watch));  // both keys went with the first test

  EndKeyWatch(watch);
  EXPECT_FALSE(watch.active);
  termios restored{};
  tcgetattr(slave, &restored);
  EXPECT_NE(restored.c_lflag & ICANON, 0u);
  EXPECT_NE(restored.c_lflag & ECHO, 0u);
  std::fclose(terminal);
  close(master);
}

// Stopped from outside and continued with fg, the run found the terminal as the shell left it:
// keys echoed and held until Enter. The continue puts the watching mode back.
TEST(KeyWatch, AContinuedRunWatchesAgain) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::FILE* terminal = fdopen(slave, "r");
  ASSERT_NE(terminal, nullptr);
  // The pty is this process's controlling terminal, with this process in its foreground, only in a
  // session of its own: a child makes one.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(3);
    KeyWatch watch;
    BeginKeyWatch(watch, terminal);
    if (!watch.active) _exit(4);
    termios shells = watch.saved;  // what a shell puts back while the run is stopped
    tcsetattr(slave, TCSANOW, &shells);
    raise(SIGCONT);
    termios now{};
    tcgetattr(slave, &now);
    _exit((now.c_lflag & (ICANON | ECHO)) == 0 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::fclose(terminal);
  close(master);
}

TEST(KeyWatch, OnAPipeNothingIsEverPressed) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* input = fdopen(ends[0], "r");
  ASSERT_EQ(write(ends[1], "R\n", 2), 2);
  KeyWatch watch;
  BeginKeyWatch(watch, input);
  EXPECT_FALSE(watch.active);
  EXPECT_FALSE(KeyPressed(watch));
  EndKeyWatch(watch);
  char line[4] = {};
  EXPECT_NE(std::fgets(line, sizeof line, input), nullptr);  // the script's line is still there
  EXPECT_STREQ(line, "R\n");
  std::fclose(input);
  close(ends[1]);
}

}  // namespace
}  // namespace quarn
