// The commands that show a register or flag and take a new value for it.
#pragma once

#include "simulator/emulator.h"

namespace quarn {

void AccumulatorCommand(Emulator& emu);
void AuxiliaryRegisterCommand(Emulator& emu);
void AuxiliaryPointerCommand(Emulator& emu);
void BranchControlCommand(Emulator& emu);
void ClockCounterCommand(Emulator& emu);
void DataPageCommand(Emulator& emu);
void InterruptFlagCommand(Emulator& emu);
void InterruptModeCommand(Emulator& emu);
void OverflowFlagCommand(Emulator& emu);
void OverflowModeCommand(Emulator& emu);
void ProductCommand(Emulator& emu);
void ProgramCounterCommand(Emulator& emu);
void StackCommand(Emulator& emu);
void MultiplicandCommand(Emulator& emu);

}  // namespace quarn
