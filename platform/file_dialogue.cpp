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

bool EndsField(char c, const DialogueRules& rules) { return IsBlank(c, rules) || c == ',' || c == ';'; }

// One field of the text: blanks skipped, letters upper-cased, up to a blank, "," or ";", or up to
// the "." that starts an extension. That full stop is looked for in the last path component only,
// so that "./", "../" and folders with dots in their names are part of a name; an extension ends at
// any further full stop. The field and the character that stopped it leave the text.
std::string TakeToken(std::string& text, char& delimiter, const DialogueRules& rules, bool extension) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start], rules)) ++start;
  std::size_t end = start;
  while (end < text.size() && !EndsField(text[end], rules)) ++end;
  std::size_t component = extension ? start : text.rfind('/', end == start ? start : end - 1);
  component = (component == std::string::npos || component < start) ? start : component;
  std::size_t dot = text.find('.', component);
  if (dot < end) end = dot;
  std::string token;
  for (std::size_t i = start; i < end; ++i) {
    char c = text[i];
    token += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  delimiter = end < text.size() ? text[end] : kEndOfText;
  text.erase(0, end < text.size() ? end + 1 : end);
  return token;
}

// Why a name cannot be used as it stands; empty when it can.
std::string Refusal(const Entry& entry, const DialogueRules& rules) {
  std::string full = entry.name + "." + entry.extension;
  std::size_t limit = std::string::npos;
  if (entry.name.size() > rules.nameLimit || entry.extension.size() > rules.nameLimit) {
    limit = rules.nameLimit;
  } else if (full.size() > rules.fullNameLimit) {
    limit = rules.fullNameLimit;
  } else {
    return {};
  }
  return "file name too long (at most " + std::to_string(limit) + " characters): " + full;
}

}  // namespace

bool FileNameDialogue(Console& console, std::span<const DialogueFile> files, const DialogueRules& rules,
                      std::string_view commandTail, std::vector<std::string>& names) {
  const int count = static_cast<int>(files.size());
  std::vector<Entry> entries;
  for (const DialogueFile& file : files)
    entries.push_back({std::string(file.defaultName), std::string(file.extension)});
  std::string text(commandTail);
  bool fromTail = true;  // a fault in the command tail ends the run; in a reply it asks again
  int i = 0, last = -1;
  auto refuse = [&](const std::string& reason) {
    WriteLine(console, reason);
    text.clear();
    return !fromTail;
  };
  while (i < count) {
    char delimiter;
    std::string token = TakeToken(text, delimiter, rules, false);
    if (!token.empty()) {
      Entry entry{token, entries[i].extension};
      if (delimiter == '.') entry.extension = TakeToken(text, delimiter, rules, true);
      if (std::string reason = Refusal(entry, rules); !reason.empty()) {
        if (!refuse(reason)) return false;
        continue;
      }
      entries[i] = entry;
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
      // One character past the console's line tells a reply that was cut from one that fits.
      std::optional<std::string> answer = ReadLine(console, kConsoleLineLength + 1);
      fromTail = false;
      if (answer && answer->size() > kConsoleLineLength) {
        refuse("reply too long (at most " + std::to_string(kConsoleLineLength) + " characters)");
        continue;
      }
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
    } else if (!refuse(std::string("invalid character encountered: ") + delimiter)) {
      return false;
    }
  }
  names.clear();
  for (const Entry& entry : entries) names.push_back(entry.name + "." + entry.extension);
  return true;
}

}  // namespace quarn
