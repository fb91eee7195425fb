// What the linker does for --debug-info and --symbols: it notes where each module came from and
// where it was placed, and what word pass 2 put at each address; at the end it reads each module's
// debug information, moves it to its addresses and writes the program's beside the load file, and
// the plain symbol list. The passes call the hooks only while one of the options is on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

struct Linker;
struct ModuleRecord;

struct ModulePlacement {
  std::string file;  // the object file, library member or sequential library; empty for inline text
  int indexInFile = 0;
  std::string identifier, date, time;  // as its end-of-module record gives them
  int programSection = -1, dataSection = -1;
  std::uint16_t origin = 0, dataOrigin = 0;  // within those sections
  std::vector<int> commons;                   // its commons' symbols
};

struct LinkDebug {
  bool on = false;          // --debug-info
  std::string symbolsFile;  // --symbols FILE; empty for none
  std::string file;         // the file modules are being read from
  int nextIndex = 0;        // the number in that file of the next module read
  std::vector<ModulePlacement> modules;
  std::vector<std::int32_t> words;  // pass 2's word at each address, -1 where none
  std::uint16_t address = 0;        // where pass 2's next word goes
};

// Hooks.
void NoteModuleFile(Linker& ln, const std::string& file);
// `commons` pairs each common number of the module with the common's symbol.
void NoteModuleRead(Linker& ln, const ModuleRecord& record,
                    const std::vector<std::pair<std::uint16_t, int>>& commons);
void NoteEmittedItem(Linker& ln, char tag, std::uint16_t value);

// False, with the reason on the console, when the program's debug information or the symbol list
// would replace the control file, the map, the load file or each other.
bool DebugOutputsAreDistinct(Linker& ln);

// After a link that wrote its load file: the program's debug information and the symbol list.
// False when one of them could not be written (the reason is on standard error).
bool WriteDebugOutputs(Linker& ln);

}  // namespace quarn
