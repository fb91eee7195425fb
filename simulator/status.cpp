// The status display: six lines of the whole processor state, and the four-character instruction
// names it shows.
#include "simulator/status.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/decode.h"
#include "simulator/dialogue.h"

namespace quarn {

// The names come with the instruction set, so they always follow the engine's decode.
std::string_view InstructionName(int32_t word) { return DisplayName(word); }

void ShowStatus(Emulator& emu) {
  Machine& m = emu.machine;
  // The trims come before any output, so the decimal and hexadecimal rows agree: an auxiliary
  // register holding -1 becomes 65535 and shows as FFFF. Addresses and stack levels keep 12 bits,
  // and the clock loses its sign bit, so it never shows as negative.
  m.control.opcode &= 0xFFFF;
  for (int32_t& ar : m.regs.ar) ar &= 0xFFFF;
  m.control.instructionAddress &= 0xFFF;
  m.control.previousInstructionAddress &= 0xFFF;
  for (int32_t& level : m.regs.stack) level &= 0xFFF;
  m.control.clk &= 0x7FFFFFFF;

  Show(emu, "");
  Show(emu, FieldLine()
                .Text(">>PC=").Hex(m.control.instructionAddress, 4)
                .Text("    OPCODE=").Hex(m.control.opcode, 4)
                .Text("    ").Text(InstructionName(m.control.opcode)).Blanks(20)
                .Text("PREVIOUS PC=").Hex(m.control.previousInstructionAddress, 4)
                .View());
  Show(emu, "");
  Show(emu, "         ARP      AR0      AR1     TREG        PREG         ACC        CLK");
  Show(emu, FieldLine()
                .Text("INTEGER   ").Decimal(m.regs.arp, 2)
                .Blanks(3).Decimal(m.regs.ar[0], 6)
                .Blanks(3).Decimal(m.regs.ar[1], 6)
                .Blanks(3).Decimal(m.regs.t, 6)
                .Blanks(1).Decimal(m.regs.p, 11)
                .Blanks(1).Decimal(m.regs.acc, 11)
                .Blanks(1).Decimal(m.control.clk, 10)
                .View());
  // The widths differ from the row above but the columns end alike, at 12, 21, 30, 39, 51, 63 and
  // 74. T is masked only here: a negative T keeps its sign in the decimal row and shows four
  // digits in this one.
  Show(emu, FieldLine()
                .Text("HEX        ").Hex(m.regs.arp, 1)
                .Blanks(1).Hex(m.regs.ar[0], 8)
                .Blanks(1).Hex(m.regs.ar[1], 8)
                .Blanks(1).Hex(m.regs.t & 0xFFFF, 8)
                .Blanks(4).Hex(m.regs.p, 8)
                .Blanks(4).Hex(m.regs.acc, 8)
                .Blanks(3).Hex(m.control.clk, 8)
                .View());
  Show(emu, "");
  FieldLine stack;
  stack.Text(">>STK= ");
  // The text before takes 7 columns and each level 3, with 2 blanks between, so the last digits
  // stand in columns 10, 15, 20 and 25. The stars below rely on these positions.
  for (int level = 0; level < kStackLevels; ++level) {
    if (level > 0) stack.Blanks(2);
    stack.Hex(m.regs.stack[static_cast<std::size_t>(level)], 3);
  }
  Show(emu, stack.Blanks(10)
                .Text("DP =").Decimal(m.regs.dp, 2)
                .Text("      INTF=").Decimal(m.control.intf, 2)
                .Text("      OV =").Decimal(Overflow(m) ? 1 : 0, 2)
                .View());
  // A star under the last digit of each level in use, from STK1 down.
  constexpr std::string_view kStars = "         *    *    *    *          ";
  // The clamp keeps the cut inside the star text: a depth beyond the last level shows a star under
  // each level, a negative one shows none.
  int depth = std::clamp(m.access.stackDepth, 0, kStackLevels);
  // The cut falls just after the last star wanted: depth 1 keeps 10 characters, depth 2 keeps 15,
  // depth 4 keeps 25.
  std::size_t starred = depth == 0 ? 0 : static_cast<std::size_t>(10 + 5 * (depth - 1));
  // Blanks make up for the stars cut off, so BIO= stands under DP = at any depth.
  Show(emu, FieldLine()
                .Text(kStars.substr(0, starred)).Blanks(static_cast<int>(kStars.size() - starred))
                .Text("BIO=").Decimal(m.pins.bio, 2)
                .Text("      INTM=").Decimal(m.control.intm, 2)
                .Text("      OVM=").Decimal(m.control.ovm, 2)
                .View());
}

}  // namespace quarn
