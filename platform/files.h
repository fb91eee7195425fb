// DOS file names on a case-sensitive file system, and the file operations every program goes through.
// A name as the user typed it ("PROG.ASM", "src/Prog.asm", "NUL") is mapped to a host path here and
// nowhere else, so that every tool finds what another tool wrote whatever case was typed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// What went wrong with which file: enough for one line that names the file and the reason.
struct IoError {
  std::string file;
  std::string reason;
};

std::string IoErrorText(const IoError& error);
IoError SystemError(std::string_view file);  // the reason is errno's text

// "NUL" with any extension and in any case is the null device.
bool IsNullDevice(std::string_view dosName);

// The host path of an existing file: each component matches exactly, or else case-insensitively.
// A name that matches nothing comes back as typed, so that opening it reports the system's reason.
std::string ExistingPath(std::string_view dosName);

// The host path of a file about to be written: an existing file under any case is replaced in place;
// a new file gets its last component in lower case.
std::string CreationPath(std::string_view dosName);

bool FileExists(std::string_view dosName);
std::optional<std::uint64_t> FileSize(std::string_view dosName);
// When a regular file was last written, in nanoseconds of the system clock.
std::optional<std::int64_t> FileModificationTime(std::string_view dosName);
bool RemoveFile(std::string_view dosName);
std::uint64_t FreeDiskSpace();  // bytes free in the current directory's file system

// How a name is read: a DOS name, mapped to a host path as above, or a host path as a user typed
// it on a Linux command line, taken as it stands (no case is changed, NUL is a file like any other).
enum class NameForm { kDos, kHost };

// Opens an existing file for reading. Refused: a directory, and a character device other than the
// null device, whose endless bytes (/dev/zero) no reader of the kit could come to the end of.
bool OpenInput(std::string_view dosName, int& fd, IoError& error, NameForm form = NameForm::kDos);

// Reads a whole file of bytes.
bool ReadWholeFile(std::string_view dosName, std::string& contents, IoError& error,
                   NameForm form = NameForm::kDos);

// A file being written. The data goes to a hidden file beside the target, which takes the target's
// place only when Commit succeeds: a failed or abandoned write never leaves a half-written file, and
// the old file stays as it was; a signal that ends the run removes the hidden file. A target that is
// a device, a FIFO or a socket (directly or through links) cannot be replaced, so it is written in
// place, and its write errors are reported at Commit.
struct OutputFile {
  std::string name;      // as the user gave it, for messages
  std::string target;    // host path
  std::string scratch;   // host path of the file being written; empty when written in place
  std::FILE* stream = nullptr;
  int signalSlot = -1;   // the scratch file's entry in the signal cleanup table
  // A FIFO nobody reads yet: a command-line program waits for its reader, as a shell pipeline
  // expects; a full-screen program, whose user cannot start a reader while it waits, sets this to
  // fail at once instead.
  bool failWithoutReader = false;
  // A record of a session (a journal): a signal that ends the run commits what was flushed so far
  // instead of removing it.
  bool keepOnSignal = false;
  int failure = 0;       // errno of the first write through WriteOutput that failed
  NameForm form = NameForm::kDos;  // how the name given to CreateOutput is read
};

bool CreateOutput(OutputFile& file, std::string_view dosName, IoError& error);
bool CommitOutput(OutputFile& file, IoError& error);
void AbandonOutput(OutputFile& file);

// Writes and flushes that keep the reason of the first failure, for Commit to report: the
// stream's error flag alone does not say why, and errno has moved on by then.
void WriteOutput(OutputFile& file, std::string_view text);
void FlushOutput(OutputFile& file);

// Puts what was written so far in the target's place, and goes on writing the same file there,
// in place: for a file a session keeps writing after it has had to show what it holds. False,
// with the old file as it was, when what was written cannot be had whole.
bool CommitAndGoOn(OutputFile& file, IoError& error);

// Writes a whole file through an OutputFile.
enum class ReaderWait { Wait, FailAtOnce };
bool WriteWholeFile(std::string_view dosName, std::string_view contents, IoError& error,
                    ReaderWait wait = ReaderWait::Wait);

}  // namespace quarn
