// What the assembler needs of the outside world: the file-name dialogue of the command tail and the
// prompts, the levels of the source stack that COPY opens, and the work-packet limit.
#include <sys/stat.h>

#include <cstring>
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

void CopyLine(SourceLevel& source, std::string_view text) {
  std::size_t length = text.size() < kLineColumns ? text.size() : kLineColumns;
  std::memcpy(source.next.data(), text.data(), length);
  std::memset(source.next.data() + length, ' ', kLineColumns - length);
}

void ReadAhead(SourceLevel& source) {
  std::string_view text;
  source.hasNext = NextLine(source.reader, text);
  if (source.hasNext) CopyLine(source, text);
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

bool OpenSourceLevel(Assembler& as, int level, std::string_view name) {
  SourceLevel& source = as.levels[level];
  IoError error;
  if (!OpenText(source.reader, name, error)) return false;
  source.open = true;
  source.lineNumber = 0;
  ReadAhead(source);
  return true;
}

bool IsAlreadyOpen(const Assembler& as, int level) {
  struct stat candidate, open;
  if (fstat(fileno(as.levels[level].reader.stream), &candidate) != 0) return false;
  for (int below = 0; below < level; ++below) {
    const SourceLevel& source = as.levels[below];
    if (source.open && fstat(fileno(source.reader.stream), &open) == 0 &&
        open.st_dev == candidate.st_dev && open.st_ino == candidate.st_ino)
      return true;
  }
  return false;
}

void CloseSourceLevel(Assembler& as, int level) {
  SourceLevel& source = as.levels[level];
  if (source.open) CloseText(source.reader);
  source.open = false;
  source.hasNext = false;
}

bool ReadSourceLine(Assembler& as) {
  SourceLevel& source = as.levels[as.level];
  if (!source.hasNext) return false;
  std::memcpy(as.line.data() + 1, source.next.data(), kLineColumns);
  ReadAhead(source);
  if (as.pass == Pass::Two) ++source.lineNumber;
  return true;
}

void EnterPendingCopy(Assembler& as) {
  if (!as.copyPending) return;
  as.copyPending = false;
  ++as.level;
  SourceLevel& source = as.levels[as.level];
  source.lineNumber = 0;
  source.marker = as.nextMarker;
  // Marker letters are never reused within a module; past "Z" the next characters serve.
  if (as.nextMarker < '~') ++as.nextMarker;
}

void LeaveEndedCopies(Assembler& as) {
  while (as.level > 0 && !as.levels[as.level].hasNext) {
    CloseSourceLevel(as, as.level);
    --as.level;
  }
}

bool SourceAtEnd(const Assembler& as) { return as.level == 0 && !as.levels[0].hasNext; }

bool RequestWorkPacket(Assembler& as, std::size_t length) {
  constexpr std::size_t kLargestPacket = 16384;
  if (length <= kLargestPacket) return true;
  char text[64];
  std::snprintf(text, sizeof text, "ERROR IN NEW$ GETTING PACKET OF LENGTH %04zX", length);
  WriteLine(as.console, text);
  WriteLine(as.console, "ERROR DETECTED PROGRAM HALTED");
  as.fatal = true;
  return false;
}

}  // namespace quarn
