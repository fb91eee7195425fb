// The linker's frame: the three file names, opening the files, the order of the passes and the way
// a run ends. The passes themselves live in their own units.
#include <cctype>

#include "linker/link.h"

namespace quarn {

namespace {

struct FileEntry {
  std::string_view prompt;
  std::string name;
  std::string extension;
};

struct Token {
  std::string text;
  char terminator = 0;   // 0 is the end of the line
};

// Takes characters up to a blank, ",", "." or ";", upper-casing letters; the line keeps what follows.
Token ScanToken(std::string& line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  Token token;
  while (at < line.size()) {
    char c = line[at];
    if (c == ' ' || c == ',' || c == '.' || c == ';') {
      token.terminator = c;
      ++at;
      break;
    }
    token.text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    ++at;
  }
  line.erase(0, at);
  return token;
}

}  // namespace

void PromptFileNames(Linker& ln, std::string_view commandTail) {
  FileEntry entries[3] = {{"Control File", "NUL", "CTL"},
                          {"Map File", "NUL", "MAP"},
                          {"Load File", "NUL", "LOD"}};
  WriteLine(*ln.console, kLinkerBanner);
  // The platform's command tail already lacks the separator that followed the program name.
  std::string line(commandTail);
  int i = 0;
  int last = -1;
  while (i < 3) {
    Token token = ScanToken(line);
    if (!token.text.empty()) {
      entries[i].name = token.text;
      if (token.terminator == '.') {
        Token extension = ScanToken(line);
        entries[i].extension = extension.text;
        token.terminator = extension.terminator;
      }
      last = i;
      ++i;
      if (token.terminator == ';') {
        for (int rest = i; rest < 3; ++rest) entries[rest].name = entries[last].name;
        break;
      }
    } else if (token.terminator == 0) {
      const std::string& shown = last >= 0 ? entries[last].name : entries[i].name;
      WriteText(*ln.console, std::string(entries[i].prompt) + " [" + shown + "." +
                                 entries[i].extension + "]: ");
      std::optional<std::string> reply = ReadLine(*ln.console);
      // At the end of the input every default is taken; each prompt still ends its line.
      if (!reply) WriteLine(*ln.console, "");
      line = reply.value_or("");
      // A reply of blanks is no name: scanning it finds the end again, and the entry is asked anew.
      if (line.empty()) {
        entries[i].name = shown;
        ++i;
      }
    } else if (token.terminator == ',') {
      ++i;
      last = -1;
    } else {
      WriteLine(*ln.console, std::string("invalid character encountered: ") + token.terminator);
      line.clear();
    }
  }
  std::string* names[3] = {&ln.controlName, &ln.mapName, &ln.loadName};
  for (int entry = 0; entry < 3; ++entry)
    *names[entry] = (entries[entry].name + "." + entries[entry].extension).substr(0, 80);
}

namespace {

// An output named like the control file would take its place when it is committed.
bool ReplacesControlFile(const Linker& ln, const std::string& output) {
  if (IsNullDevice(output) || !FileExists(ln.controlName)) return false;
  return CreationPath(output) == ExistingPath(ln.controlName);
}

}  // namespace

bool OpenLinkFiles(Linker& ln) {
  IoError error;
  if (ReplacesControlFile(ln, ln.mapName)) {
    WriteLine(*ln.console, "The map file " + ln.mapName + " would replace the control file.");
    AbortLink(ln);
    return false;
  }
  if (!CreateOutput(ln.mapOutput, ln.mapName, error)) {
    // Without a map the abnormal end can only be told on the console.
    WriteLine(*ln.console, IoErrorText(error));
    AbortLink(ln);
    return false;
  }
  ln.map = ln.mapOutput.stream;
  if (!OpenText(ln.controlFile, ln.controlName, error)) {
    MapLine(ln, "");
    MapLine(ln, kLinkerBanner);
    MapLine(ln, "*****  CONTROL FILE NOT FOUND *****");
    MapLine(ln, "");
    MapLine(ln, "");
    AbortLink(ln);
    return false;
  }
  ln.control.file = &ln.controlFile;
  if (ReplacesControlFile(ln, ln.loadName)) {
    MapLine(ln, "THE LOAD FILE " + ln.loadName + " WOULD REPLACE THE CONTROL FILE");
    AbortLink(ln);
    return false;
  }
  if (!CreateOutput(ln.loadOutput, ln.loadName, error)) {
    MapLine(ln, IoErrorText(error));
    AbortLink(ln);
    return false;
  }
  return true;
}

void CloseLinkFiles(Linker& ln) {
  CloseText(ln.controlFile);
  IoError error;
  // Both outputs are kept even after an abnormal end: the map tells what happened.
  if (ln.loadOutput.stream != nullptr && !CommitOutput(ln.loadOutput, error)) {
    if (!ln.mapLine.empty()) MapNewLine(ln);
    MapLine(ln, IoErrorText(error));
    ln.aborted = true;
  }
  if (ln.mapOutput.stream != nullptr) {
    // The fatal-errors line ends the map without a line end.
    std::fwrite(ln.mapLine.data(), 1, ln.mapLine.size(), ln.map);
    ln.mapLine.clear();
    if (!CommitOutput(ln.mapOutput, error)) {
      WriteLine(*ln.console, IoErrorText(error));
      ln.aborted = true;
    }
  }
  ln.map = nullptr;
}

namespace {

int Outcome(const Linker& ln) {
  if (ln.aborted) return kLinkAbnormal;
  return ln.fatal ? kLinkFatal : kLinkCompleted;
}

// Pass 1 from the first page header to the summary; the control file and the map are open.
void RunPass1(Linker& ln) {
  InitPass1(ln);                 // settings at their defaults, the first header and COMMAND LIST
  if (ln.aborted) return;
  ReadCommands(ln);              // the phase tree holds every module the commands brought in
  if (ln.aborted) return;
  EndPass1(ln);                  // every section, common and symbol has its address
}

}  // namespace

int LinkControlText(Linker& ln, std::string_view controlText, std::FILE* map) {
  ln.control.file = nullptr;
  ln.control.memory = controlText;
  ln.map = map;
  RunPass1(ln);
  if (ln.map != nullptr) std::fwrite(ln.mapLine.data(), 1, ln.mapLine.size(), ln.map);
  ln.mapLine.clear();
  return Outcome(ln);
}

int Link(Console& console, std::string_view commandTail) {
  Linker ln;
  ln.console = &console;
  PromptFileNames(ln, commandTail);   // the three names are final
  if (OpenLinkFiles(ln)) {            // control, map and load file are open
    RunPass1(ln);
    // Pass 2 writes the load file from the streams; until it runs, the load file stays empty.
  }
  ReleasePass1(ln);
  CloseLinkFiles(ln);
  return Outcome(ln);
}

}  // namespace quarn
