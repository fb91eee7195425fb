/*
 * Backs a Console with memory streams: output gathers in a buffer that open_memstream grows, and
 * input is read in place from a string the object holds.
 */
#include "testing/console_capture.h"

#include <cstdlib>

namespace quarn::testing {

ConsoleCapture::ConsoleCapture(std::string_view input) {
  console.out = open_memstream(&buffer_, &size_);
  console.in = nullptr;
  Feed(input);
}

ConsoleCapture::~ConsoleCapture() {
  if (console.in != nullptr) std::fclose(console.in);
  std::fclose(console.out);
  std::free(buffer_);
}

void ConsoleCapture::Feed(std::string_view input) {
  // The old stream reads straight from input_, so it is closed before the string changes.
  if (console.in != nullptr) std::fclose(console.in);
  input_.assign(input);
  // A memory stream cannot be opened over nothing.
  console.in = input_.empty() ? std::fopen("/dev/null", "r")
                              : fmemopen(input_.data(), input_.size(), "r");
}

std::string ConsoleCapture::Output() {
  // The flush brings buffer_ and size_ up to date.
  std::fflush(console.out);
  return std::string(buffer_, size_);
}

}  // namespace quarn::testing
