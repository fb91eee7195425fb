// The source stack: the main source and the levels that COPY opens above it, each read one line
// ahead so that the end of a level is known before its last line is assembled; and the limit on
// the work packets of the macro store.
#include <sys/stat.h>

#include <cstring>

#include "assembler/assembler.h"
#include "assembler/editor_run.h"

namespace quarn {
namespace {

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

}  // namespace

bool GivesItsLinesOnce(std::string_view name) {
  struct stat found {};
  return !IsNullDevice(name) && stat(ExistingPath(name).c_str(), &found) == 0 &&
         (S_ISFIFO(found.st_mode) || S_ISSOCK(found.st_mode));
}

bool OpenSourceLevel(Assembler& as, int level, std::string_view typed) {
  SourceLevel& source = as.levels[level];
  std::string name = EditorName(as, typed);
  if (GivesItsLinesOnce(name)) return false;
  if (level == 0 && as.editor != nullptr) {
    // The editor's buffer, unsaved edits and all, stands for the file; the file, if there is one,
    // is still the one a COPY of it would open again.
    struct stat found {};
    bool exists = !IsNullDevice(name) && stat(ExistingPath(name).c_str(), &found) == 0;
    OpenTextInMemory(source.reader, name, as.editor->sourceText);
    source.device = exists ? found.st_dev : 0;
    source.inode = exists ? found.st_ino : 0;
  } else {
    IoError error;
    if (!OpenText(source.reader, name, error)) return false;
    struct stat opened {};
    fstat(fileno(source.reader.stream), &opened);
    source.device = opened.st_dev;
    source.inode = opened.st_ino;
  }
  source.path = ExistingPath(name);
  as.filesRead.push_back(source.path);
  source.open = true;
  source.lineNumber = 0;
  source.fileLine = 0;
  if (as.debug.on && IsPass2(as)) NoteSourceOpened(as, level);
  if (as.editor != nullptr) KeepSourceFile(*as.editor, level, source.path);
  ReadAhead(source);
  return true;
}

bool IsAlreadyOpen(const Assembler& as, int level) {
  const SourceLevel& candidate = as.levels[level];
  auto same = [&](dev_t device, ino_t inode) {
    return device == candidate.device && inode == candidate.inode;
  };
  for (int below = 0; below < level; ++below) {
    const SourceLevel& source = as.levels[below];
    if (source.open && same(source.device, source.inode)) return true;
  }
  // The old listing or object that this run replaces at its end: read into the new one, it would
  // grow the file at every run without bound.
  for (const OutputFile* output : {&as.listing.file, &as.object.file}) {
    struct stat replaced;
    if (!output->scratch.empty() && stat(output->target.c_str(), &replaced) == 0 &&
        same(replaced.st_dev, replaced.st_ino))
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
  std::memcpy(as.statement.line.data() + 1, source.next.data(), kLineColumns);
  ReadAhead(source);
  if (IsPass2(as)) {
    ++source.lineNumber;
    ++source.fileLine;
    if (as.debug.on) NoteSourceLine(as);
  }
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
  return RefusePacket(as, length);
}

bool RefusePacket(Assembler& as, std::size_t length) {
  char text[64];
  std::snprintf(text, sizeof text, "ERROR IN NEW$ GETTING PACKET OF LENGTH %04zX", length);
  WriteLine(as.console, text);
  WriteLine(as.console, "ERROR DETECTED PROGRAM HALTED");
  as.fatal = true;
  return false;
}

}  // namespace quarn
