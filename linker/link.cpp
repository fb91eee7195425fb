// The linker's frame: the three file names, opening the files, the order of the passes and the way
// a run ends. The passes themselves live in their own units.
#include "linker/link.h"
#include "platform/file_dialogue.h"

namespace quarn {

namespace {

// A full name holds 80 characters; a tab is a character of a name.
constexpr DialogueRules kRules = {.fullNameLimit = 80};
constexpr DialogueFile kFiles[3] = {{"Control File", "NUL", "CTL"},
                                    {"Map File", "NUL", "MAP"},
                                    {"Load File", "NUL", "LOD"}};

}  // namespace

bool PromptFileNames(Linker& ln, std::string_view commandTail) {
  WriteLine(*ln.console, kLinkerBanner);
  // The platform's command tail already lacks the separator that followed the program name.
  std::vector<std::string> names;
  if (!FileNameDialogue(*ln.console, kFiles, kRules, commandTail, names)) return false;
  ln.controlName = names[0];
  ln.mapName = names[1];
  ln.loadName = names[2];
  return true;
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
    // The map's text stays as it always was; why the file could not be read is told apart.
    SayOnStandardError(ln, IoErrorText(error));
    MapLine(ln, "");
    MapLine(ln, kLinkerBanner);
    MapLine(ln, "*****  CONTROL FILE NOT FOUND *****");
    MapLine(ln, "");
    MapLine(ln, "");
    AbortLink(ln);
    return false;
  }
  ln.control.file = &ln.controlFile;
  ln.filesRead.push_back(ExistingPath(ln.controlName));
  if (ReplacesControlFile(ln, ln.loadName)) {
    MapLine(ln, "THE LOAD FILE " + ln.loadName + " WOULD REPLACE THE CONTROL FILE");
    AbortLink(ln);
    return false;
  }
  if (!CreateOutput(ln.loadOutput, ln.loadName, error)) {
    MapLine(ln, IoErrorText(error));
    SayOnStandardError(ln, IoErrorText(error));  // a map on NUL would hold it nowhere
    AbortLink(ln);
    return false;
  }
  ln.load = ln.loadOutput.stream;
  return true;
}

void CloseLinkFiles(Linker& ln) {
  CloseText(ln.controlFile);
  IoError error;
  // Both outputs are kept even after an abnormal end: the map tells what happened.
  if (ln.loadOutput.stream != nullptr && !CommitOutput(ln.loadOutput, error)) {
    if (!ln.mapLine.empty()) MapNewLine(ln);
    MapLine(ln, IoErrorText(error));
    SayOnStandardError(ln, IoErrorText(error));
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

void SayOnStandardError(const Linker& ln, const std::string& text) {
  if (ln.console != nullptr) std::fflush(ln.console->out);
  std::fprintf(stderr, "quarnbnd: %s\n", text.c_str());
}

namespace {

int Outcome(const Linker& ln) {
  if (ln.aborted) return kLinkAbnormal;
  const bool failed = ln.fatal || ln.errorMessages > 0 || ln.emptyInputs > 0 || !ln.unresolvedNames.empty();
  return failed ? kLinkFatal : kLinkCompleted;
}

// A program with unresolved references does not run as written, so the run fails, and the names
// are said where a build script sees them: the first ten, as a linker names them.
void SayTheUnresolvedReferences(const Linker& ln) {
  if (ln.unresolvedNames.empty()) return;
  constexpr std::size_t kNamed = 10;
  std::string names;
  for (std::size_t i = 0; i < ln.unresolvedNames.size() && i < kNamed; ++i) {
    const std::string& name = ln.unresolvedNames[i];
    names += (i == 0 ? "" : ", ") + name.substr(0, name.find_last_not_of(' ') + 1);
  }
  if (ln.unresolvedNames.size() > kNamed)
    names += " and " + std::to_string(ln.unresolvedNames.size() - kNamed) + " more";
  SayOnStandardError(ln, "unresolved references: " + names + "; see " + ln.mapName);
}

// The map holds the reasons; a user who reads only the console must still learn that there are
// some, and where.
void SayWhatTheMapHolds(const Linker& ln) {
  if (ln.errorMessages == 0 && ln.warningMessages == 0) return;
  auto count = [](int number, const char* what) {
    return std::to_string(number) + " " + what + (number == 1 ? "" : "s");
  };
  SayOnStandardError(ln, count(ln.errorMessages, "error") + ", " +
                             count(ln.warningMessages, "warning") + "; see " + ln.mapName);
}

// Pass 1 from the first page header to the summary; the control file and the map are open.
void RunPass1(Linker& ln) {
  InitPass1(ln);                 // settings at their defaults, the first header and COMMAND LIST
  if (ln.aborted) return;
  ReadCommands(ln);              // the phase tree holds every module the commands brought in
  if (ln.aborted) return;
  EndPass1(ln);                  // every section, common and symbol has its address
}

void RunPasses(Linker& ln) {
  RunPass1(ln);                  // the map down to its summary; the streams are complete
  if (ln.aborted || ln.fatal) return;
  RunPass2(ln);                  // the load file, and the map's record counts and completion
}

}  // namespace

int LinkControlText(Linker& ln, std::string_view controlText, std::FILE* map, std::FILE* load) {
  ln.control.file = nullptr;
  ln.control.memory = controlText;
  ln.map = map;
  ln.load = load;
  RunPasses(ln);
  if (ln.map != nullptr) std::fwrite(ln.mapLine.data(), 1, ln.mapLine.size(), ln.map);
  ln.mapLine.clear();
  return Outcome(ln);
}

int Link(Console& console, std::string_view commandTail, std::FILE* editorDiagnostics,
         const DepfileRequest& depfile, const LinkDebug& debug) {
  Linker ln;
  ln.console = &console;
  ln.editorDiagnostics = editorDiagnostics;
  ln.debug = debug;
  // A name in the command tail that cannot be used ends the run before any file is touched.
  if (!PromptFileNames(ln, commandTail)) return 2;  // the three names are final
  if (!DebugOutputsAreDistinct(ln)) return 2;
  if (OpenLinkFiles(ln)) {            // control, map and load file are open
    RunPasses(ln);
  }
  ReleasePass1(ln);
  CloseLinkFiles(ln);
  SayWhatTheMapHolds(ln);
  SayTheUnresolvedReferences(ln);
  // The debug outputs follow a load file that was written.
  if (!ln.aborted && !ln.fatal && !WriteDebugOutputs(ln)) return kLinkAbnormal;
  const int outcome = Outcome(ln);
  IoError error;
  if (outcome <= kLinkFatal && !WriteDepfile(depfile, {ln.loadName, ln.mapName}, ln.filesRead, error,
                                                        DepfileDefault::ExtensionKept)) {
    SayOnStandardError(ln, IoErrorText(error));
    return kLinkAbnormal;
  }
  return outcome;
}

}  // namespace quarn
