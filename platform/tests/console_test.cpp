#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/console.h"
#include "testing/console_capture.h"

namespace quarn {
namespace {

using testing::ConsoleCapture;

TEST(Console, LinesAreCutAtTheLimitAndTheRestDropped) {
  ConsoleCapture scripted(std::string(100, 'a') + "\nnext\r\nlast");
  EXPECT_EQ(ReadLine(scripted.console), std::string(80, 'a'));
  EXPECT_EQ(ReadLine(scripted.console), "next");
  EXPECT_EQ(ReadLine(scripted.console, 2), "la");
  EXPECT_EQ(ReadLine(scripted.console), std::nullopt);
}

TEST(Console, APipeGetsNoEscapesAndRowsAsLines) {
  ConsoleCapture scripted("in.txt\nout.fix\n");
  ClearConsole(scripted.console);
  MoveTo(scripted.console, 1, 1);
  WriteText(scripted.console, "Enter input  filename : ");
  ReadLine(scripted.console);
  MoveTo(scripted.console, 2, 1);
  WriteText(scripted.console, "Enter output filename : ");
  MoveTo(scripted.console, 3, 1);
  EXPECT_EQ(scripted.Output(), "Enter input  filename : in.txt\nEnter output filename : \n");
}

// The column is what follows the last line end written, or grows by the whole text without one.
TEST(Console, WrittenTextMovesTheColumn) {
  struct Case {
    std::string_view first, then;
    int column;
  };
  constexpr Case kCases[] = {
      {"abc", "", 3}, {"ab", "cd", 4}, {"ab", "c\nxy", 2}, {"abc\n", "", 0},
      {"a\nb\ncde", "", 3}, {"\n", "\n", 0}, {"abc", "\nz", 1},
  };
  for (const Case& c : kCases) {
    ConsoleCapture scripted("");
    WriteText(scripted.console, c.first);
    WriteText(scripted.console, c.then);
    EXPECT_EQ(scripted.console.column, c.column) << c.first << "|" << c.then;
  }
}

// What has reached the other end of a pipe within `milliseconds`.
std::string Arrived(int descriptor, int milliseconds) {
  std::string text;
  pollfd ready{descriptor, POLLIN, 0};
  while (poll(&ready, 1, milliseconds) > 0) {
    char buffer[256];
    ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    milliseconds = 0;
  }
  return text;
}

TEST(Console, AQuestionIsSeenBeforeAReadThatWaitsAndNotBeforeOneThatDoesNot) {
  int input[2];
  int output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  Console console;
  console.in = fdopen(input[0], "r");
  console.out = fdopen(output[1], "w");
  // The answer is already waiting: the question stays in the buffer.
  ASSERT_EQ(write(input[1], "1\n", 2), 2);
  WriteText(console, "FIRST? ");
  EXPECT_EQ(ReadLine(console), "1");
  EXPECT_EQ(Arrived(output[0], 0), "");
  // Nothing is waiting: the driver on the other side must see the question before it answers.
  std::optional<std::string> answer;
  WriteText(console, "SECOND? ");
  std::thread reader([&] { answer = ReadLine(console); });
  std::string seen = Arrived(output[0], 10000);
  ASSERT_EQ(write(input[1], "2\n", 2), 2);
  reader.join();
  EXPECT_EQ(seen, "FIRST? 1\nSECOND? ");
  EXPECT_EQ(answer, "2");
  std::fclose(console.in);
  std::fclose(console.out);
  close(input[1]);
  close(output[0]);
}

}  // namespace
}  // namespace quarn
