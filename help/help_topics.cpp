/*
 * Finds a topic in one forward pass: skip to the keyword line, then copy lines until "#". The
 * status is set before copying starts, so simply running out of lines leaves kUnclosed.
 */
#include "help/help_topics.h"

#include "platform/textfile.h"

namespace quarn {

HelpTopic ReadHelpTopic(std::string_view fileName, std::string_view keyword) {
  HelpTopic topic;
  TextReader reader;
  IoError error;
  if (!OpenText(reader, fileName, error)) return topic;
  std::string_view line;
  bool found = false;
  while (!found && NextLine(reader, line)) found = line == keyword;
  topic.status = found ? HelpTopic::Status::kUnclosed : HelpTopic::Status::kMissing;
  while (found && NextLine(reader, line)) {
    topic.lines.emplace_back(line);
    if (line == "#") {
      topic.status = HelpTopic::Status::kComplete;
      break;
    }
  }
  CloseText(reader);
  return topic;
}

}  // namespace quarn
