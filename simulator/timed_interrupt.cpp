// TIC, ZTIC and Z, and the request the engine stops for when the clock reaches the due time.
#include "simulator/timed_interrupt.h"

#include "simulator/dialogue.h"

namespace quarn {

void ArmFromClock(Machine& m) {
  m.timed.dueTime =
      static_cast<int32_t>(static_cast<uint32_t>(m.control.clk) + static_cast<uint32_t>(m.timed.period));
}

void RequestTimedInterrupt(Machine& m) {
  m.control.intf = 1;
  ArmFromClock(m);
  // A repeat count of 0 was typed as "once": it is used up by the first request as 1 is.
  if (--m.timed.repeatCount <= 0) m.timed.active = 0;
}

void TimedInterruptCommand(Emulator& emu) {
  Machine& m = emu.machine;
  Show(emu, "");
  Show(emu, "ENTER NUMBER OF CLOCK TICS TILL INTERRUPT");
  int status = ReadValueInto(emu, m.timed.period, 6, ValueForm::Count);
  if (status == kValueInvalid || status == kValueEnd) return;
  Show(emu, "ENTER THE NUMBER OF TIMES TO REPEAT THE INTERRUPT CYCLE");
  if (ReadValueInto(emu, m.timed.repeatCount, 6, ValueForm::Count) == kValueEnd) return;
  m.timed.active = 1;
  ArmFromClock(m);
}

void DisableTimedCommand(Emulator& emu) {
  emu.machine.timed.active = 0;
  Show(emu, "");
  Show(emu, "THE TIC COMMAND HAS BEEN DISABLED");
}

void ZeroClockCommand(Emulator& emu) {
  Machine& m = emu.machine;
  m.control.clk = 0;
  m.timed.dueTime = m.timed.period;
  Show(emu, "");
  Show(emu, "CLOCK COUNTER HAS BEEN ZEROED");
}

}  // namespace quarn
