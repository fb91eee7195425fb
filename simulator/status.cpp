// The status display: six lines of the whole processor state, and the four-character instruction
// names it shows.
#include "simulator/status.h"

#include <algorithm>
#include <array>
#include <string>

#include "simulator/dialogue.h"

namespace quarn {
namespace {

// Group 6 is selected wholly by its field; so are the shift counts of groups 0 to 2.
constexpr std::array<std::string_view, 16> kGroup6Names = {
    "ADDH", "ADDS", "SUBH", "SUBS", "SUBC", "ZALH", "ZALS", "TBLR",
    "MAR ", "DMOV", "LT  ", "LTD ", "LTA ", "MPY ", "LDPK", "LDP "};

constexpr std::array<std::string_view, 16> kGroup7Names = {
    "LARK", "LARK", "ILGL", "ILGL", "ILGL", "ILGL", "ILGL", "ILGL",
    "EXOR", "AND ", "OR  ", "LST ", "SST ", "TBLW", "LACK", "ILGL"};

constexpr std::array<std::string_view, 16> kBranchNames = {
    "ILGL", "ILGL", "ILGL", "ILGL", "BANZ", "BV  ", "BIOZ", "ILGL",
    "CALL", "B   ", "BLZ ", "BLEZ", "BGZ ", "BGEZ", "BNZ ", "BZ  "};

struct NoOperandName {
  int low;
  std::string_view name;
};

// The words 0x7Fxx that are instructions, by their low byte; every other 0x7Fxx is illegal.
constexpr std::array<NoOperandName, 14> kNoOperandNames = {{
    {0x80, "NOP "}, {0x81, "DINT"}, {0x82, "EINT"}, {0x88, "ABS "}, {0x89, "ZAC "},
    {0x8A, "ROVM"}, {0x8B, "SOVM"}, {0x8C, "CALA"}, {0x8D, "RET "}, {0x8E, "PAC "},
    {0x8F, "APAC"}, {0x90, "SPAC"}, {0x9C, "PUSH"}, {0x9D, "POP "}}};

}  // namespace

std::string_view InstructionName(int32_t word) {
  int group = (word >> 12) & 0xF;
  int field = (word >> 8) & 0xF;
  switch (group) {
    case 0x0: return "ADD ";
    case 0x1: return "SUB ";
    case 0x2: return "LAC ";
    case 0x3: return field <= 1 ? "SAR " : field == 8 || field == 9 ? "LAR " : "ILGL";
    case 0x4: return field <= 7 ? "IN  " : "OUT ";
    case 0x5: return field == 0 ? "SACL" : field == 8 || field == 9 || field == 12 ? "SACH" : "ILGL";
    case 0x6: return kGroup6Names[field];
    case 0x7:
      if (field != 0xF) return kGroup7Names[field];
      for (const NoOperandName& entry : kNoOperandNames)
        if (entry.low == (word & 0xFF)) return entry.name;
      return "ILGL";
    case 0x8:
    case 0x9: return "MPYK";
    case 0xF: return kBranchNames[field];
    default: return "ILGL";
  }
}

void ShowStatus(Emulator& emu) {
  Machine& m = emu.machine;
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
  int depth = std::clamp(m.access.stackDepth, 0, kStackLevels);
  std::size_t starred = depth == 0 ? 0 : static_cast<std::size_t>(10 + 5 * (depth - 1));
  Show(emu, FieldLine()
                .Text(kStars.substr(0, starred)).Blanks(static_cast<int>(kStars.size() - starred))
                .Text("BIO=").Decimal(m.pins.bio, 2)
                .Text("      INTM=").Decimal(m.control.intm, 2)
                .Text("      OVM=").Decimal(m.control.ovm, 2)
                .View());
}

}  // namespace quarn
