// The displays of debug information: the line after the status display at every stop, the SRC
// command, and the warnings when the information does not fit the program loaded. All of them
// are silent while no names are known, so a session without them looks as it always has.
#pragma once

#include <string_view>

#include "simulator/emulator.h"

namespace quarn {

// Reads the file that --debug-info named; one that cannot be read is said in one line and the
// session goes on without it.
void OpenDebugInfo(Emulator& emu, std::string_view fileName);

// The status display of a stop, and after it, when names are known, where the program stands.
void ShowStopStatus(Emulator& emu);

// After L loaded `loadFile`: one line when the debug information is older than it or names a word
// that memory does not hold. The information is still used for names.
void CheckDebugInfo(Emulator& emu, std::string_view loadFile);

// SRC: the source lines around the instruction the status display shows, or around a label.
void SourceCommand(Emulator& emu);

}  // namespace quarn
