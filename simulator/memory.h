// The memory commands: RAM and ROM step through single words to inspect and change them; RAMH,
// RAMI, ROMH and ROMI show a block of words.
#pragma once

#include "simulator/emulator.h"

namespace quarn {

void DataMemoryCommand(Emulator& emu);       // RAM
void ProgramMemoryCommand(Emulator& emu);    // ROM
void DataHexCommand(Emulator& emu);          // RAMH
void DataDecimalCommand(Emulator& emu);      // RAMI, RAMD
void ProgramHexCommand(Emulator& emu);       // ROMH
void ProgramDecimalCommand(Emulator& emu);   // ROMI, ROMD

}  // namespace quarn
