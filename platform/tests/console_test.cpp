#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace quarn {
namespace {

// A console over an input string and a captured output, neither of them a terminal.
struct ScriptedConsole {
  explicit ScriptedConsole(const std::string& input) : input_(input) {
    console.in = fmemopen(input_.data(), input_.size(), "r");
    console.out = open_memstream(&buffer_, &size_);
  }
  ~ScriptedConsole() {
    std::fclose(console.in);
    std::fclose(console.out);
    std::free(buffer_);
  }
  std::string Output() {
    std::fflush(console.out);
    return std::string(buffer_, size_);
  }
  Console console;

 private:
  std::string input_;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
};

TEST(Console, LinesAreCutAtTheLimitAndTheRestDropped) {
  ScriptedConsole scripted(std::string(100, 'a') + "\nnext\r\nlast");
  EXPECT_EQ(ReadLine(scripted.console), std::string(80, 'a'));
  EXPECT_EQ(ReadLine(scripted.console), "next");
  EXPECT_EQ(ReadLine(scripted.console, 2), "la");
  EXPECT_EQ(ReadLine(scripted.console), std::nullopt);
}

TEST(Console, APipeGetsNoEscapesAndRowsAsLines) {
  ScriptedConsole scripted("in.txt\nout.fix\n");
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
