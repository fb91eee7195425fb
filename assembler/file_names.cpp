// The file-name dialogue: the source, listing and object names taken from the command tail or
// asked for, and the check that no output would overwrite the source, the other output or a work
// file.
#include <filesystem>

#include "assembler/assembler.h"
#include "platform/file_dialogue.h"

namespace quarn {
namespace {

// Names and extensions hold 255 characters; a tab separates names as a blank does, as in statements.
constexpr DialogueRules kRules = {.tabIsBlank = true, .nameLimit = 255};
constexpr DialogueFile kFiles[3] = {{"Source File", "NUL", "ASM"},
                                    {"Listing File", "NUL", "LST"},
                                    {"Object File", "NUL", "MPO"}};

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
    std::string_view prompt;
    const std::string& name;
    bool output;
  };
  // The debug-information file of --debug-info is written beside the object, like the others at
  // the end of the run.
  const std::string debugName = DebugFileName(as);
  const Named files[4] = {{kFiles[0].prompt, as.sourceName, false},
                          {kFiles[1].prompt, as.listingName, true},
                          {kFiles[2].prompt, as.objectName, true},
                          {"Debug File", debugName, true}};
  const int count = as.debug.on ? 4 : 3;
  std::string host[4];
  for (int i = 0; i < count; ++i) {
    if (IsNullDevice(files[i].name)) continue;
    // A missing source is reported as such when it is opened.
    if (!files[i].output && !FileExists(files[i].name)) continue;
    host[i] = HostFile(files[i].output ? CreationPath(files[i].name) : ExistingPath(files[i].name));
  }
  // The work files are emptied at the start of the run and deleted at its end: a source of that
  // name would be lost, an output of that name deleted by the next run. Each is looked up once:
  // a lookup may read the folder.
  const std::string workHost[2] = {HostFile(CreationPath("$TEMP.DAT")), HostFile(CreationPath("$NLIB.DAT"))};
  for (int i = 0; i < count; ++i) {
    if (host[i].empty()) continue;
    for (const std::string& work : workHost) {
      if (host[i] != work) continue;
      WriteLine(as.console, std::string(files[i].prompt) + " " + files[i].name +
                                " is a work file of the assembler");
      return false;
    }
  }
  // Outputs are committed at the end of the run: one naming an earlier file would replace it.
  for (int later = 1; later < count; ++later) {
    for (int earlier = 0; earlier < later; ++earlier) {
      if (host[later].empty() || host[later] != host[earlier]) continue;
      WriteLine(as.console, std::string(files[later].prompt) + " " + files[later].name +
                                " would overwrite the " + std::string(files[earlier].prompt));
      return false;
    }
  }
  return true;
}

bool RunFileDialogue(Assembler& as, std::string_view commandTail) {
  std::vector<std::string> names;
  if (!FileNameDialogue(as.console, kFiles, kRules, commandTail, names)) return false;
  as.sourceName = names[0];
  as.listingName = names[1];
  as.objectName = names[2];
  return true;
}

}  // namespace quarn
