// The instruction names of the status display, and the display itself after known states.
#include <gtest/gtest.h>

#include "simulator/status.h"
#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Prompt;
using testing::Screen;

// The rows sit on both sides of the decode's boundaries, so a mask that is too wide or too narrow
// shows up. 0x0F85 is still ADD because the lower bits do not change the name, while 0x3200 is
// illegal between SAR at 0x3100 and LAR at 0x3800.
TEST(InstructionNames, FollowTheDecodeOfEveryGroup) {
  const struct {
    // Signed and 32 bits wide, so that a sign-extended word fits: -256 is 0xFFFFFF00, whose low 16
    // bits are the 0xFF00 of the row before it.
    int32_t word;
    // Four characters, with trailing blanks where the mnemonic is shorter; the blanks take part in
    // the comparison.
    const char* name;
  } cases[] = {
      {0x0000, "ADD "}, {0x0F85, "ADD "}, {0x1234, "SUB "}, {0x2F00, "LAC "},
      {0x3000, "SAR "}, {0x3100, "SAR "}, {0x3200, "ILGL"}, {0x3800, "LAR "}, {0x3900, "LAR "},
      {0x3A00, "ILGL"}, {0x4000, "IN  "}, {0x4700, "IN  "}, {0x4800, "OUT "}, {0x4F00, "OUT "},
      {0x5000, "SACL"}, {0x5100, "ILGL"}, {0x5800, "SACH"}, {0x5900, "SACH"}, {0x5C00, "SACH"},
      {0x5A00, "ILGL"}, {0x6000, "ADDH"}, {0x6100, "ADDS"}, {0x6200, "SUBH"}, {0x6300, "SUBS"},
      {0x6400, "SUBC"}, {0x6500, "ZALH"}, {0x6600, "ZALS"}, {0x6700, "TBLR"}, {0x6800, "MAR "},
      {0x68FF, "MAR "}, {0x6900, "DMOV"}, {0x6A00, "LT  "}, {0x6B00, "LTD "}, {0x6C00, "LTA "},
      {0x6D00, "MPY "}, {0x6E01, "LDPK"}, {0x6F00, "LDP "}, {0x7000, "LARK"}, {0x71FF, "LARK"},
      {0x7200, "ILGL"}, {0x7700, "ILGL"}, {0x7800, "EXOR"}, {0x7900, "AND "}, {0x7A00, "OR  "},
      {0x7B00, "LST "}, {0x7C00, "SST "}, {0x7D00, "TBLW"}, {0x7E12, "LACK"},
      {0x7F80, "NOP "}, {0x7F81, "DINT"}, {0x7F82, "EINT"}, {0x7F83, "ILGL"}, {0x7F88, "ABS "},
      {0x7F89, "ZAC "}, {0x7F8A, "ROVM"}, {0x7F8B, "SOVM"}, {0x7F8C, "CALA"}, {0x7F8D, "RET "},
      {0x7F8E, "PAC "}, {0x7F8F, "APAC"}, {0x7F90, "SPAC"}, {0x7F91, "ILGL"}, {0x7F9C, "PUSH"},
      {0x7F9D, "POP "}, {0x7F00, "ILGL"}, {0x7FFF, "ILGL"}, {0x8000, "MPYK"}, {0x9FFF, "MPYK"},
      {0xA000, "ILGL"}, {0xE123, "ILGL"}, {0xF000, "ILGL"}, {0xF300, "ILGL"}, {0xF400, "BANZ"},
      {0xF500, "BV  "}, {0xF600, "BIOZ"}, {0xF700, "ILGL"}, {0xF800, "CALL"}, {0xF900, "B   "},
      {0xFA00, "BLZ "}, {0xFB00, "BLEZ"}, {0xFC00, "BGZ "}, {0xFD00, "BGEZ"}, {0xFE00, "BNZ "},
      {0xFF00, "BZ  "}, {-256, "BZ  "},  // a sign-extended word names the same instruction
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every wrong row, each with its word
  // in hexadecimal.
  for (const auto& c : cases) EXPECT_EQ(InstructionName(c.word), c.name) << std::hex << c.word;
}

// The status display of a freshly started processor: everything 0 but BIO.
const std::string kPowerUpStatus = Screen({
    "",
    ">>PC=   0    OPCODE=   0    ADD                     PREVIOUS PC=   0",
    "",
    "         ARP      AR0      AR1     TREG        PREG         ACC        CLK",
    "INTEGER    0        0        0        0           0           0          0",
    "HEX        0        0        0        0           0           0          0",
    "",
    ">>STK=   0    0    0    0          DP = 0      INTF= 0      OV = 0",
    "                                   BIO= 1      INTM= 0      OVM= 0",
});

// ST is the only command, so the whole transcript is compared and stray output fails too. OPCODE 0
// shows as ADD because word 0 decodes to it.
TEST(StatusDisplay, AfterStartUpShowsThePowerUpState) {
  EXPECT_EQ(PlayCommands("ST\n").transcript, Prompt("ST") + kPowerUpStatus);
}

// Values are typed in hexadecimal, so 1234 shows as 4660 in the INTEGER row. FFFF is typed for
// both AR0 and T, yet only T may show as negative. Each flag gets the opposite of its power-up
// value, BIO going to 0, so a field that ignored its command would be noticed.
TEST(StatusDisplay, ShowsEachFieldInItsColumns) {
  // Registers and flags set through their commands, then shown: AR0 0xFFFF is 65535 unsigned,
  // T 0xFFFF is -1, ACC 0x80000000 the most negative value, and the stack entries trimmed to 12 bits.
  std::string commands =
      "AR\n0\nFFFF\n1\n1234\n-\n"
      "T\nFFFF\n"
      "ACC\n80000000\n"
      "P\n7FFFFFFF\n"
      "ARP\n1\nDP\n1\nINTF\n1\nINTM\n1\nOV\n1\nOVM\n1\nBIO\n0\n"
      "CC\n12345678\n"
      "SK\nABC\n1\n-\n";
  // The setting commands leave their own dialogue in the transcript, so the comparison starts at
  // the last ST prompt. Without such a prompt, rfind returns npos and substr throws, which also
  // fails the test.
  testing::Played played = PlayCommands(commands + "ST\n");
  std::string shown = played.transcript.substr(played.transcript.rfind(Prompt("ST")));
  EXPECT_EQ(shown,
            Prompt("ST") +
                Screen({
                    "",
                    ">>PC=   0    OPCODE=   0    ADD                     PREVIOUS PC=   0",
                    "",
                    "         ARP      AR0      AR1     TREG        PREG         ACC        CLK",
                    "INTEGER    1    65535     4660       -1  2147483647 -2147483648  305419896",
                    "HEX        1     FFFF     1234     FFFF    7FFFFFFF    80000000   12345678",
                    "",
                    ">>STK= ABC    1    0    0          DP = 1      INTF= 1      OV = 1",
                    "                                   BIO= 0      INTM= 1      OVM= 1",
                }));
}

}  // namespace
}  // namespace quarn
