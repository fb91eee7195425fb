// The load-file reader: the L command puts a linked, absolute program into program memory. Only the
// load-address ("9") and data ("B") fields of the tagged records count; everything else in the file
// is passed over, and a record that is not of that form ends the load where it stands.
#pragma once

#include <string_view>

#include "simulator/emulator.h"

namespace quarn {

// What a record did to the load: go on with the next record, or stop (quietly or after a message).
enum class LoadStep { Continue, Stop };

// The first record of a file: initial tag, length, program name and eleven fields. Writes the
// initial-tag complaint and the loading line.
LoadStep LoadFirstRecord(Emulator& emu, std::string_view record);
// Any later record: fourteen fields.
LoadStep LoadLaterRecord(Emulator& emu, std::string_view record);

// The whole load of text held in memory, as L does it for a file; for tests and fuzzing.
void LoadText(Emulator& emu, std::string_view text);

// The L and LOAD command: asks for the file and loads it.
void LoadCommand(Emulator& emu);

}  // namespace quarn
