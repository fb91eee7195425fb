// RAM and ROM step through memory word by word, changing what is typed; RAMH, RAMI, ROMH and ROMI
// show nine rows of eight words.
#include "simulator/memory.h"

#include <string>

#include "simulator/dialogue.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

// Any address beyond a memory means its last word, as the commands promise the user.
int32_t WithinMemory(int32_t address, int32_t last) {
  // A negative address is sent to the last word too, so callers can index with the result: with a
  // last word of 4095, both 5000 and -1 give 4095.
  return address < 0 || address > last ? last : address;
}

// RAM and ROM differ only in the memory they step through.
void ModifyAndInspect(Emulator& emu, int16_t* words, int32_t last, int32_t& address) {
  Show(emu, "");
  Show(emu, "ENTER STARTING ADDRESS (IN HEX)");
  int status = ReadValueInto(emu, address, 4);
  if (status == kValueInvalid || status == kValueQuit || status == kValueEnd) return;
  // The answer went straight into the caller's field, and words[address] below has no check of its
  // own, so the range is enforced before the loop starts.
  address = WithinMemory(address, last);
  for (;;) {
    Show(emu, "");
    Show(emu, {HexField(address, 4), " = ", HexField(words[address], 4)});
    ValueAnswer answer = ReadValue(emu, 4);
    // Inside this switch, continue shows a word again without stepping, while break goes on to the
    // step at the foot of the loop.
    switch (answer.status) {
      case kValueEnd:
        return;
      case kValueInvalid:
        continue;
      case kValueQuit:
        // The direction outlives the command and is shared by both memories, so quitting sets it
        // forward again; the end of input leaves it as it was.
        emu.memoryForward = true;
        return;
      case kValueAt:
        ShowMessage(emu, SimulatorMessage::StartingAddressChanged);
        address = WithinMemory(answer.value, last);
        continue;
      case kValueMinus:
        emu.memoryForward = false;
        break;
      case kValuePlus:
        emu.memoryForward = true;
        break;
      default:
        if (answer.given) {
          // Only the low 16 bits are kept, so FFFF is stored as -1. The address stays put and the
          // loop shows the word again with its new value.
          words[address] = static_cast<int16_t>(answer.value & 0xFFFF);
          continue;
        }
        // With no value given, the step goes in the direction last chosen.
        break;
    }
    // Stepping runs round the memory in either direction.
    if (emu.memoryForward) address = address == last ? 0 : address + 1;
    else address = address == 0 ? last : address - 1;
  }
}

// Both forms ask for seven columns, three blanks and four digits or a decimal field of seven, so
// the rows line up alike.
void AppendWord(FieldLine& line, int16_t word, bool hexadecimal) {
  if (hexadecimal) line.Blanks(3).Hex(word, 4);
  else line.Decimal(word, 7);
}

void ShowDataBlock(Emulator& emu, bool hexadecimal) {
  Show(emu, "");
  Show(emu, "ENTER  0  TO DISPLAY ADDRESSES >0  - >47");
  Show(emu, hexadecimal ? "       1  TO DISPLAY ADDRESSES >48 - >8F" : "       1  TO DISPLAY ADDRESSES >48 - >89");
  int32_t half = 0;
  int status = ReadValueInto(emu, half, 4);
  if (status == kValueInvalid || status == kValueQuit || status == kValueEnd) return;
  // Any value other than 0 selects the second half.
  int first = half == 0 ? 0 : 0x48;
  Show(emu, "");
  Show(emu, ">>ADDRESS");
  // 0x48 is 72 words, nine rows of eight; the second half's last row starts at 0x88 and ends at
  // 0x8F.
  for (int row = first; row < first + 0x48; row += 8) {
    FieldLine line;
    line.Hex(row, 5);
    for (int address = row; address < row + 8; ++address)
      AppendWord(line, emu.machine.data[static_cast<std::size_t>(address)], hexadecimal);
    Show(emu, line.View());
  }
}

void ShowProgramBlock(Emulator& emu, bool hexadecimal) {
  Show(emu, "");
  Show(emu, "ENTER STARTING ADDRESS (IN HEX)");
  // A local start keeps this display from moving the address where ROM stepping stopped.
  int32_t start = 0;
  int status = ReadValueInto(emu, start, 4);
  if (status == kValueInvalid || status == kValueQuit || status == kValueEnd) return;
  start = WithinMemory(start, kProgramLast);
  Show(emu, "");
  Show(emu, ">> PC");
  // Rows end with the memory instead of wrapping: from 4090, one row of six words is shown, as the
  // next would start at 4098.
  for (int row = 0; row < 9 && start + row * 8 <= kProgramLast; ++row) {
    int first = start + row * 8;
    FieldLine line;
    line.Blanks(1).Hex(first, 4);
    for (int address = first; address < first + 8 && address <= kProgramLast; ++address)
      AppendWord(line, emu.machine.program[static_cast<std::size_t>(address)], hexadecimal);
    Show(emu, line.View());
  }
}

}  // namespace

void DataMemoryCommand(Emulator& emu) {
  ModifyAndInspect(emu, emu.machine.data.data(), kDataRamLast, emu.ramAddress);
}

void ProgramMemoryCommand(Emulator& emu) {
  ModifyAndInspect(emu, emu.machine.program.data(), kProgramLast, emu.romAddress);
}

void DataHexCommand(Emulator& emu) { ShowDataBlock(emu, true); }
void DataDecimalCommand(Emulator& emu) { ShowDataBlock(emu, false); }
void ProgramHexCommand(Emulator& emu) { ShowProgramBlock(emu, true); }
void ProgramDecimalCommand(Emulator& emu) { ShowProgramBlock(emu, false); }

}  // namespace quarn
