// A console for tests: its input is a given text, its output is kept for the test to read. Neither
// side is a terminal, so the programs echo what they read, as on a pipe.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace quarn::testing {

class ConsoleCapture {
 public:
  // Empty input reads as the end of input at once.
  explicit ConsoleCapture(std::string_view input = {});
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // The input from here on is `input`; what was not read of the old input is dropped.
  void Feed(std::string_view input);
  // Everything written so far.
  std::string Output();

  // The console itself, and the streams for a program that keeps a Console of its own.
  Console console;
  void Attach(Console& other) const {
    other.in = console.in;
    other.out = console.out;
  }

 private:
  std::string input_;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quarn::testing
