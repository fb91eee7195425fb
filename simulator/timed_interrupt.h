// The timed interrupt: TIC arms it, ZTIC disarms it, Z zeroes the clock it counts by, and each
// request it makes raises INTF and arms the next one.
#pragma once

#include "simulator/emulator.h"

namespace quarn {

void TimedInterruptCommand(Emulator& emu);  // TIC
void DisableTimedCommand(Emulator& emu);    // ZTIC
void ZeroClockCommand(Emulator& emu);       // Z

// The request due now (stop code 10150): INTF raised, the next one due a period from the clock as
// it stands, and the interrupt disarmed once its repeat count is used up.
void RequestTimedInterrupt(Machine& m);

// The next request falls a period after the clock as it now stands; CC and TIC start from here.
void ArmFromClock(Machine& m);

}  // namespace quarn
