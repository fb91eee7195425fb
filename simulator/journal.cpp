// JF and EX: the journal of everything typed, and command files read in place of the console.
#include "simulator/journal.h"

#include <sys/stat.h>

#include <algorithm>

#include "simulator/dialogue.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

constexpr std::size_t kNameColumns = 80;

std::optional<FileIdentity> IdentityOf(std::string_view name) {
  struct stat status;
  if (stat(ExistingPath(name).c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The journal is created under a scratch name; the old journal of that name stays until this one
// is closed, and a journal that cannot be created leaves the one in use running.
bool CreateJournal(Emulator& emu, std::string_view name) {
  OutputFile created;
  created.keepOnSignal = true;  // a session ended by Ctrl-C keeps its journal to the last line
  IoError error;
  if (name.empty() || !CreateOutput(created, name, error)) {
    ShowMessage(emu, SimulatorMessage::FileNotCreated,
                {"JOURNAL FILE", name.empty() ? "no name given" : IoErrorText(error)});
    return false;
  }
  if (emu.journal.stream != nullptr) CommitRecord(emu, emu.journal, "JOURNAL FILE");
  emu.journal = std::move(created);
  return true;
}

}  // namespace

void CommitRecord(Emulator& emu, OutputFile& file, std::string_view what) {
  if (file.stream == nullptr) return;
  IoError error;
  if (!CommitOutput(file, error)) ReportNotWritten(emu, what, error);
}

void ReportNotWritten(Emulator& emu, std::string_view what, const IoError& error) {
  ShowMessage(emu, SimulatorMessage::FileNotWritten, {what, IoErrorText(error)});
}

void JournalCommand(Emulator& emu) {
  Show(emu, "");
  if (emu.journal.stream == nullptr) {
    Show(emu, "A JOURNAL FILE HAS NOT BEEN CREATED");
    Show(emu, "ENTER FILE NAME");
    std::optional<std::string> name = ReadFileName(emu, false);
    if (!name) return;
    CreateJournal(emu, *name);
    return;
  }
  std::string shown = emu.journal.name;
  shown.resize(std::max(shown.size(), kNameColumns), ' ');
  Show(emu, {"JOURNAL FILE = ", shown});
  Show(emu, "ENTER NEW FILE NAME");
  std::optional<std::string> name = ReadFileName(emu, false);
  if (!name || name->empty()) return;
  CreateJournal(emu, *name);
}

void ExecuteCommand(Emulator& emu) {
  Show(emu, "");
  Show(emu, "ENTER FILE NAME");
  std::optional<std::string> answer = ReadFileName(emu, false);
  if (!answer) return;
  std::string_view name = *answer;
  // Only a file can be read to its end: a device or a pipe could feed commands for ever.
  std::optional<FileIdentity> identity = IdentityOf(name);
  bool readable = !name.empty() && (IsNullDevice(name) || FileExists(name)) && identity;
  if (readable && emu.commandFile.stream != nullptr) {
    // A file that comes round again in one chain would start the chain over, for ever.
    for (const FileIdentity& run : emu.commandChain) {
      if (SameFile(run, *identity)) {
        Show(emu, "");
        ShowMessage(emu, SimulatorMessage::CommandFileAlreadyRunning);
        return;
      }
    }
  }
  TextReader reader;
  IoError error;
  if (!readable || !OpenText(reader, name, error)) {
    Show(emu, "");
    ShowMessage(emu, SimulatorMessage::CannotOpenFile);
    return;
  }
  // One command-file channel: a file that runs EX hands the input over to the new file for good.
  if (emu.commandFile.stream != nullptr) {
    CloseText(emu.commandFile);
  } else {
    emu.commandChain.clear();
  }
  emu.commandChain.push_back(*identity);
  emu.commandFile = std::move(reader);
}

void CloseJournal(Emulator& emu) {
  CommitRecord(emu, emu.journal, "JOURNAL FILE");
  CloseText(emu.commandFile);
}

}  // namespace quarn
