// The file-name dialogue: the source, listing and object names taken from the command tail or
// asked for, and the check that no output would overwrite the source, the other output or a work
// file.
#include <filesystem>

#include "assembler/assembler.h"

namespace quarn {
namespace {

constexpr std::size_t kNameLimit = 255;
constexpr char kEndOfText = 0;

struct FileEntry {
  std::string_view prompt;
  std::string name;
  std::string extension;
};

// One token of the dialogue text: blanks skipped, letters upper-cased, up to a blank, ",", "." or
// ";". The token and the character that stopped it leave the text.
std::string TakeToken(std::string& text, char& delimiter) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string token;
  delimiter = kEndOfText;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '.' || c == ';') {
      delimiter = c;
      ++i;
      break;
    }
    if (token.size() < kNameLimit) token += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  text.erase(0, i);
  return token;
}

// The host file a name reaches, with links and "." resolved, so that two spellings of one file
// compare equal.
std::string HostFile(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(hostPath, error);
  return error ? hostPath : path.string();
}

}  // namespace

bool FilesAreDistinct(Assembler& as) {
  struct Named {
    const char* prompt;
    const std::string& name;
    bool output;
  };
  const Named files[3] = {{"Source File", as.sourceName, false},
                          {"Listing File", as.listingName, true},
                          {"Object File", as.objectName, true}};
  std::string host[3];
  for (int i = 0; i < 3; ++i) {
    if (IsNullDevice(files[i].name)) continue;
    // A missing source is reported as such when it is opened.
    if (!files[i].output && !FileExists(files[i].name)) continue;
    host[i] = HostFile(files[i].output ? CreationPath(files[i].name) : ExistingPath(files[i].name));
  }
  // The work files are emptied at the start of the run and deleted at its end.
  if (!host[0].empty()) {
    for (const char* work : {"$TEMP.DAT", "$NLIB.DAT"}) {
      if (host[0] != HostFile(CreationPath(work))) continue;
      WriteLine(as.console, "Source File " + as.sourceName + " is a work file of the assembler");
      return false;
    }
  }
  // Outputs are committed at the end of the run: one naming an earlier file would replace it.
  for (int later = 1; later < 3; ++later) {
    for (int earlier = 0; earlier < later; ++earlier) {
      if (host[later].empty() || host[later] != host[earlier]) continue;
      WriteLine(as.console, std::string(files[later].prompt) + " " + files[later].name +
                                " would overwrite the " + files[earlier].prompt);
      return false;
    }
  }
  return true;
}

void RunFileDialogue(Assembler& as, std::string_view commandTail) {
  FileEntry files[3] = {{"Source File", "NUL", "ASM"},
                        {"Listing File", "NUL", "LST"},
                        {"Object File", "NUL", "MPO"}};
  std::string text(commandTail);
  int i = 0, last = -1;
  while (i < 3) {
    char delimiter;
    std::string token = TakeToken(text, delimiter);
    if (!token.empty()) {
      files[i].name = token;
      if (delimiter == '.') {
        files[i].extension = TakeToken(text, delimiter);
      }
      last = i++;
      if (delimiter == ';') {
        for (; i < 3; ++i) files[i].name = files[last].name;
      }
      continue;
    }
    if (delimiter == kEndOfText) {
      const std::string& fallback = last >= 0 ? files[last].name : files[i].name;
      WriteText(as.console, std::string(files[i].prompt) + " [" + fallback + "." +
                                files[i].extension + "]: ");
      std::optional<std::string> answer = ReadLine(as.console);
      // At the end of the input every question takes its default, each on a line of its own.
      if (!answer) WriteLine(as.console, "");
      if (!answer || answer->empty()) {
        files[i].name = fallback;
        ++i;
      } else {
        text = *answer;
      }
    } else if (delimiter == ',') {
      ++i;
      last = -1;
    } else {
      WriteLine(as.console, std::string("invalid character encountered: ") + delimiter);
      text.clear();
    }
  }
  as.sourceName = files[0].name + "." + files[0].extension;
  as.listingName = files[1].name + "." + files[1].extension;
  as.objectName = files[2].name + "." + files[2].extension;
}

}  // namespace quarn
