// The file-name dialogue shared by the assembler and the linker.
#include "platform/file_dialogue.h"

#include <optional>

namespace quarn {
namespace {

constexpr char kEndOfText = 0;

struct Entry {
  std::string name;
  std::string extension;
};

bool IsBlank(char c, const DialogueRules& rules) { return c == ' ' || (rules.tabIsBlank && c == '\t'); }

// One token of the text: blanks skipped, letters upper-cased, up to a blank, ",", "." or ";". The
// token and the character that stopped it leave the text.
std::string TakeToken(std::string& text, char& delimiter, const DialogueRules& rules) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i], rules)) ++i;
  std::string token;
  delimiter = kEndOfText;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsBlank(c, rules) || c == ',' || c == '.' || c == ';') {
      delimiter = c;
      ++i;
      break;
    }
    if (token.size() < rules.nameLimit) token += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  text.erase(0, i);
  return token;
}

}  // namespace

std::vector<std::string> FileNameDialogue(Console& console, std::span<const DialogueFile> files,
                                          const DialogueRules& rules, std::string_view commandTail) {
  const int count = static_cast<int>(files.size());
  std::vector<Entry> entries;
  for (const DialogueFile& file : files)
    entries.push_back({std::string(file.defaultName), std::string(file.extension)});
  std::string text(commandTail);
  int i = 0, last = -1;
  while (i < count) {
    char delimiter;
    std::string token = TakeToken(text, delimiter, rules);
    if (!token.empty()) {
      entries[i].name = token;
      if (delimiter == '.') entries[i].extension = TakeToken(text, delimiter, rules);
      last = i++;
      if (delimiter == ';') {
        for (; i < count; ++i) entries[i].name = entries[last].name;
      }
      continue;
    }
    if (delimiter == kEndOfText) {
      const std::string& fallback = last >= 0 ? entries[last].name : entries[i].name;
      WriteText(console, std::string(files[i].prompt) + " [" + fallback + "." +
                             entries[i].extension + "]: ");
      std::optional<std::string> answer = ReadLine(console);
      // At the end of the input every question takes its default, each on a line of its own.
      if (!answer) WriteLine(console, "");
      if (!answer || answer->empty()) {
        entries[i].name = fallback;
        ++i;
      } else {
        text = *answer;
      }
    } else if (delimiter == ',') {
      ++i;
      last = -1;
    } else {
      WriteLine(console, std::string("invalid character encountered: ") + delimiter);
      text.clear();
    }
  }
  std::vector<std::string> names;
  for (const Entry& entry : entries)
    names.push_back((entry.name + "." + entry.extension).substr(0, rules.fullNameLimit));
  return names;
}

}  // namespace quarn
