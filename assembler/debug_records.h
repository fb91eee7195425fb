// What the assembler gathers for --debug-info while pass 2 runs: the lines it reads of each file,
// the word each object item puts at each location, and where each symbol was defined. Kept apart
// from the passes: they call a hook at a few points, each behind one flag, so that a run without
// the option does nothing more than before.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "debug_info/debug_info.h"

namespace quarn {

struct Assembler;
inline constexpr int kDebugSourceLevels = 11;

struct DebugDefinition {
  bool noted = false;
  bool equate = false;
  int file = 0;  // into DebugRecords::texts, + 1
  int line = 0;
};

struct DebugRecords {
  bool on = false;
  debug_info::DebugInfo info;  // the modules done
  debug_info::Module module;   // the module under way; its files are filled at its end
  // Run-wide: every file pass 2 opened, by host path, with the lines read of it so far; a module
  // that starts in the middle of the source still gives the lines before it.
  std::vector<debug_info::SourceFile> texts;
  std::array<int, kDebugSourceLevels> levelText{};  // the text each source level reads
  std::vector<int> moduleFileOfText;  // the module's file number of each text, 0 for none yet
  std::vector<int> textOfModuleFile;
  std::vector<DebugDefinition> definitions;  // by symbol number
  std::vector<bool> exported;                // by symbol number, as DEF left it before the header
  debug_info::Section section;               // where the next word of the object goes
  std::uint16_t location = 0;
};

// The name of the file written beside the object.
std::string DebugFileName(const Assembler& as);

// Hooks: the passes call them only while `on` is set.
void NoteSourceOpened(Assembler& as, int level);
void NoteSourceLine(Assembler& as);
void NoteObjectItem(Assembler& as, char tag, std::initializer_list<std::uint16_t> words);
void NoteDefinition(Assembler& as, int symbol, bool equate);
void StartDebugModule(Assembler& as);  // before the object header, which clears the DEF marks
void EndDebugModule(Assembler& as);    // before the symbol table is reset
// At the end of a run whose object was written; false, with the reason on the console, when the
// file could not be written.
bool WriteDebugRecords(Assembler& as);

}  // namespace quarn
