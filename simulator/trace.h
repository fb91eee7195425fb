// The trace ring of the last 256 instructions: TR switches it on and off, DT lists it on the
// console and STR into the trace file.
#pragma once

#include "simulator/emulator.h"

namespace quarn {

void TraceCommand(Emulator& emu);         // TR
void DisplayTraceCommand(Emulator& emu);  // DT
void SaveTraceCommand(Emulator& emu);     // STR

// Closes the trace file at the end of the session, which gives it its name.
void CloseTraceFile(Emulator& emu);

}  // namespace quarn
