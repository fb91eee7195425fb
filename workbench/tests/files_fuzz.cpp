// Fuzz target: any bytes as the object file that Compile turns into an image, and as the help
// file, read for the keyword its first four bytes spell and for a keyword of the table. Each
// input starts in an empty folder.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "testing/fuzz_files.h"
#include "help/help_topics.h"
#include "workbench/object_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("workbench-files-fuzz");
  const std::string input(reinterpret_cast<const char*>(data), size);
  quarn::IoError error;
  quarn::WriteWholeFile("in.mpo", input, error);
  quarn::WriteWholeFile(std::string(quarn::kHelpFileName), input, error);

  const quarn::ObjectImage made = quarn::WriteObjectImage("in");
  std::string image;
  const bool written = quarn::ReadWholeFile("in.dat", image, error);
  // Every word of the image takes a tag and four digits of the object's bytes, and a damaged
  // object gives no image at all.
  if (image.size() / 2 * 5 > input.size()) __builtin_trap();
  if (made.outcome == quarn::ImageOutcome::kDamaged && written) __builtin_trap();

  const std::string keyword = input.substr(0, 4);
  for (std::string_view word : {std::string_view(keyword), quarn::kHelpKeywords[22]}) {
    quarn::HelpTopic topic = quarn::ReadHelpTopic(quarn::kHelpFileName, word);
    if (topic.lines.size() > size) __builtin_trap();
  }
  return 0;
}
