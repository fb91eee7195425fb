// The breakpoint commands: adding entries of every kind to the table of twenty, the error
// conditions that stop a run (BER), and the table's listing (DB) and removal (RB).
#pragma once

#include "simulator/emulator.h"

namespace quarn {

void DataPatternBreakCommand(Emulator& emu);       // BDP
void ProgramPatternBreakCommand(Emulator& emu);    // BPP
void DataReadBreakCommand(Emulator& emu);          // BDR
void DataWriteBreakCommand(Emulator& emu);         // BDW
void DataReadWriteBreakCommand(Emulator& emu);     // BDRW
void ProgramReadBreakCommand(Emulator& emu);       // BPR
void InstructionBreakCommand(Emulator& emu);       // BIAQ
void ErrorBreakCommand(Emulator& emu);             // BER
void DisplayBreakpointsCommand(Emulator& emu);     // DB
void RemoveBreakpointCommand(Emulator& emu);       // RB

}  // namespace quarn
