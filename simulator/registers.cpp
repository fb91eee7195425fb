// The register and flag commands: each shows its value and takes a new one.
#include "simulator/registers.h"

#include <string>
#include <string_view>

#include "simulator/dialogue.h"
#include "simulator/messages.h"
#include "simulator/timed_interrupt.h"

namespace quarn {
namespace {

constexpr std::string_view kNewValueInHex = "ENTER NEW VALUE (IN HEX)";

// A present value in hexadecimal, after the ">" that marks it.
std::string Present(int32_t value, int width) {
  std::string shown = ">";
  shown += HexField(value, width);
  return shown;
}

// A one-bit flag asks for 0 or 1 in a one-digit field. Any other digit has no meaning for the
// processor (a page or pointer of 5 would address nothing), so it is refused like a bad value.
void ModifyFlag(Emulator& emu, std::string_view shown, int32_t& flag) {
  Show(emu, "");
  Show(emu, {shown, DecimalField(flag, 2)});
  Show(emu, "ENTER NEW VALUE (0,1)");
  ValueAnswer answer = ReadValue(emu, 1);
  if (!answer.given) return;
  if (answer.value > 1) {
    ShowMessage(emu, SimulatorMessage::InvalidValue);
    return;
  }
  flag = answer.value;
}

// The 32-bit registers show eight digits after a ">" on the line below their title.
void ModifyWide(Emulator& emu, std::string_view shown, std::string_view prompt, int32_t& target) {
  Show(emu, "");
  Show(emu, shown);
  Show(emu, Present(target, 8));
  Show(emu, prompt);
  ReadValueInto(emu, target, 8);
}

}  // namespace

void AccumulatorCommand(Emulator& emu) {
  ModifyWide(emu, "PRESENT ACCUMULATOR VALUE", kNewValueInHex, emu.machine.regs.acc);
}

void ProductCommand(Emulator& emu) {
  ModifyWide(emu, "PRESENT VALUE OF THE P REGISTER", kNewValueInHex, emu.machine.regs.p);
}

void ClockCounterCommand(Emulator& emu) {
  Machine& m = emu.machine;
  ModifyWide(emu, "PRESENT VALUE FOR CLOCK COUNTER", "ENTER A NEW VALUE FOR THE CLOCK COUNTER (IN HEX)",
             m.control.clk);
  if (Abandoned(emu)) return;
  // The timed interrupt counts its period from the clock as it now stands.
  ArmFromClock(m);
}

void AuxiliaryRegisterCommand(Emulator& emu) {
  Machine& m = emu.machine;
  for (;;) {
    Show(emu, "");
    Show(emu, "ENTER THE AUXILIARY REGISTER NUMBER (0 OR 1) OR ENTER   \"-\" TO TERMINATE");
    ValueAnswer number = ReadValue(emu, 1);
    if (number.status == kValueMinus || number.status == kValueEnd) return;
    if (number.status == kValueInvalid) continue;
    int selected = number.given && number.value == 1 ? 1 : 0;
    int32_t& ar = m.regs.ar[static_cast<std::size_t>(selected)];
    Show(emu, {selected == 1 ? "AR1 = " : "AR0 = ", HexField(ar & 0xFFFF, 4)});
    Show(emu, kNewValueInHex);
    ValueAnswer answer = ReadValue(emu, 4);
    if (answer.status == kValueEnd) return;
    if (answer.given) ar = answer.value & 0xFFFF;
  }
}

void AuxiliaryPointerCommand(Emulator& emu) {
  ModifyFlag(emu, "PRESENT VALUE OF THE AUXILIARY REGISTER POINTER", emu.machine.regs.arp);
}

void BranchControlCommand(Emulator& emu) {
  ModifyFlag(emu, "PRESENT VALUE OF THE I/O BRANCH CONTROL", emu.machine.pins.bio);
}

void DataPageCommand(Emulator& emu) {
  ModifyFlag(emu, "PRESENT VALUE OF THE DATA MEMORY PAGE POINTER", emu.machine.regs.dp);
}

void InterruptFlagCommand(Emulator& emu) {
  ModifyFlag(emu, "PRESENT VALUE OF THE INTERRUPT FLAG REGISTER", emu.machine.control.intf);
}

void InterruptModeCommand(Emulator& emu) {
  ModifyFlag(emu, "PRESENT VALUE OF THE INTERRUPT MODE REGISTER", emu.machine.control.intm);
}

void OverflowModeCommand(Emulator& emu) {
  ModifyFlag(emu, "PRESENT VALUE OF THE OVERFLOW MODE REGISTER", emu.machine.control.ovm);
}

void OverflowFlagCommand(Emulator& emu) {
  // OV lives in the error flags; only 0 and 1 mean anything, other digits leave it alone.
  int32_t ov = Overflow(emu.machine) ? 1 : 0;
  Show(emu, "");
  Show(emu, {"PRESENT VALUE OF THE OVERFLOW FLAG REGISTER", DecimalField(ov, 2)});
  Show(emu, "ENTER NEW VALUE (0,1)");
  ValueAnswer answer = ReadValue(emu, 1);
  if (answer.given && (answer.value == 0 || answer.value == 1)) SetOverflow(emu.machine, answer.value == 1);
}

void ProgramCounterCommand(Emulator& emu) {
  Machine& m = emu.machine;
  m.regs.pc &= 0xFFF;
  Show(emu, "");
  Show(emu, "PRESENT VALUE FOR PROGRAM COUNTER");
  Show(emu, Present(m.regs.pc, 3));
  Show(emu, "ENTER A NEW VALUE FOR THE PROGRAM COUNTER (IN HEX)");
  ReadValueInto(emu, m.regs.pc, 3);
  // A suspended IN belongs to the instruction at the old PC: moving away abandons it.
  if (emu.inputPending) {
    m.control.stopCode = 0;
    emu.inputPending = false;
  }
}

void StackCommand(Emulator& emu) {
  Machine& m = emu.machine;
  Show(emu, "");
  for (int level = 0; level < kStackLevels; ++level) {
    int32_t& entry = m.regs.stack[static_cast<std::size_t>(level)];
    entry &= 0xFFF;
    Show(emu, {"TOP OF STACK - ", std::to_string(level)});
    Show(emu, Present(entry, 3));
    Show(emu, "ENTER NEW VALUE (IN HEX) OR \"-\" TO TERMINATE");
    int status = ReadValueInto(emu, entry, 3);
    if (status == kValueMinus || status == kValueEnd) return;
  }
}

void MultiplicandCommand(Emulator& emu) {
  Machine& m = emu.machine;
  Show(emu, "");
  Show(emu, "PRESENT VALUE OF THE T REGISTER");
  Show(emu, Present(m.regs.t & 0xFFFF, 4));
  Show(emu, kNewValueInHex);
  ValueAnswer answer = ReadValue(emu, 4);
  if (answer.given) m.regs.t = static_cast<int16_t>(answer.value & 0xFFFF);
}

}  // namespace quarn
