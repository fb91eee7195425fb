// Running the processor from the command loop: NB, R (RUN, C), SS and RS, the engine call with the
// terminal's key watch around it, and the reaction to every stop code the engine returns.
#pragma once

#include "simulator/emulator.h"

namespace quarn {

void StepsCommand(Emulator& emu);       // NB
void RunCommand(Emulator& emu);         // R, RUN, C
void SingleStepCommand(Emulator& emu);  // SS
void ResetCommand(Emulator& emu);       // RS

}  // namespace quarn
