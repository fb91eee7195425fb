#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/tests/console_capture.h"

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

}  // namespace
}  // namespace quarn
