// The run's key watch on a pseudo-terminal, and its absence on a pipe.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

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
