// RAM and ROM stepping and changing single words, and the block displays.
#include <gtest/gtest.h>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Prompt;
using testing::Screen;

// Each test feeds a script of typed lines to a fresh session and compares the whole transcript, so
// a change in spacing or line order fails it. Typed replies are echoed straight after the prompt
// they answer, which is why the expected text runs the two together. Some tests pass a function
// that fills memory words before the commands run, and the stepping test for stored values also
// reads the machine back afterwards. Addresses and typed values are hexadecimal.
const std::string kStart = "ENTER STARTING ADDRESS (IN HEX)";

// Data RAM ends at >8F, so a start of >90 is pulled back to >8F. A blank line steps in the current
// direction: forward to 0 and 1, then after "-" back through 0 to >8F and >8E.
TEST(MemoryStepping, WrapsAroundInBothDirections) {
  EXPECT_EQ(PlayCommands("RAM\n90\n\n\n-\n\n\nQ\n").transcript,
            Prompt("RAM") + Screen({"", kStart + "90", "", "  8F =    0", "", "   0 =    0", "", "   1 =    0-",
                                    "", "   0 =    0", "", "  8F =    0", "", "  8E =    0Q"}));
  // The direction is one flag for both commands; Q set it forward again.
  EXPECT_EQ(PlayCommands("ROM\nFFE\n\n+\nQ\n").transcript,
            Prompt("ROM") + Screen({"", kStart + "FFE", "", " FFE =    0", "", " FFF =    0+", "", "   0 =    0Q"}));
}

TEST(MemoryStepping, ValuesStoreAndShowTheSameWordAgain) {
  // In "70" the 7 is the stored word and the 0 is the reply. A stored value leaves the address
  // alone, and a blank line then moves on to >11. XYZ is refused and >11 is asked again.
  testing::Played played = PlayCommands("RAM\n10\n0\n8001\n\nXYZ\nQ\nRAM\n\nQ\n",
                                        [](Machine& m) { m.data[0x10] = 7; });
  EXPECT_EQ(played.transcript,
            Prompt("RAM") + Screen({"", kStart + "10", "", "  10 =    70", "", "  10 =    08001", "", "  10 = 8001",
                                    "", "  11 =    0XYZ", ">>> ERROR<<< INVALID INPUT", "", "  11 =    0Q"}) +
                // A blank starting address is where the command last stopped.
                Prompt("RAM") + Screen({"", kStart, "", "  11 =    0Q"}));
  // >8001 is 32769 unsigned; as a signed 16-bit word it is 32769 - 65536 = -32767.
  EXPECT_EQ(played.emu->machine.data[0x10], -32767);
}

TEST(MemoryStepping, AtSignMovesToAnAddressWithinTheMemory) {
  // Targets past the end become the last word: >95 gives >8F, >1234 gives >FFF. The blank ROM
  // start shows 0 although RAM stopped at >8F, so the two addresses are separate.
  EXPECT_EQ(PlayCommands("RAM\n5\n@95\nQ\nROM\n\n@1234\n@20\nQ\n").transcript,
            Prompt("RAM") + Screen({"", kStart + "5", "", "   5 =    0@95", "* * * STARTING ADDRESS CHANGED * * *",
                                    "", "  8F =    0Q"}) +
                Prompt("ROM") + Screen({"", kStart, "", "   0 =    0@1234",
                                        "* * * STARTING ADDRESS CHANGED * * *", "", " FFF =    0@20",
                                        "* * * STARTING ADDRESS CHANGED * * *", "", "  20 =    0Q"}));
}

TEST(MemoryDisplay, DataRamInHexAndInDecimal) {
  auto words = [](Machine& m) {
    // These words sit on the edges of the two pages: >48 must be missing from the first, and >8F
    // fills the last column of the second.
    m.data[0x00] = 0x1234;
    m.data[0x0F] = -1;
    m.data[0x48] = -32768;
    m.data[0x8F] = 32767;
  };
  std::string row = "      0      0      0      0      0      0      0      0";
  std::string hexRow = "      0      0      0      0      0      0      0      0";
  EXPECT_EQ(PlayCommands("RAMH\n0\n", words).transcript,
            Prompt("RAMH") + Screen({"", "ENTER  0  TO DISPLAY ADDRESSES >0  - >47",
                                     "       1  TO DISPLAY ADDRESSES >48 - >8F0", "", ">>ADDRESS",
                                     "    0   1234      0      0      0      0      0      0      0",
                                     "    8      0      0      0      0      0      0      0   FFFF",
                                     "   10" + hexRow, "   18" + hexRow, "   20" + hexRow, "   28" + hexRow,
                                     "   30" + hexRow, "   38" + hexRow, "   40" + hexRow}));
  EXPECT_EQ(PlayCommands("RAMI\n1\n", words).transcript,
            Prompt("RAMI") + Screen({"", "ENTER  0  TO DISPLAY ADDRESSES >0  - >47",
                                     "       1  TO DISPLAY ADDRESSES >48 - >891", "", ">>ADDRESS",
                                     "   48 -32768      0      0      0      0      0      0      0",
                                     "   50" + row, "   58" + row, "   60" + row, "   68" + row, "   70" + row,
                                     "   78" + row, "   80" + row,
                                     "   88      0      0      0      0      0      0      0  32767"}));
}

TEST(MemoryDisplay, ProgramRowsStopAtTheEndOfProgramMemory) {
  auto words = [](Machine& m) {
    m.program[0xFFC] = 0x7F80;
    m.program[0xFFF] = -2;
  };
  // Only four words remain from >FFC, so the row is cut short; >2000 is pulled back to >FFF and
  // shows one word.
  EXPECT_EQ(PlayCommands("ROMH\nFFC\nROMD\n2000\n", words).transcript,
            Prompt("ROMH") + Screen({"", kStart + "FFC", "", ">> PC", "  FFC   7F80      0      0   FFFE"}) +
                Prompt("ROMD") + Screen({"", kStart + "2000", "", ">> PC", "  FFF     -2"}));
  std::string row = "      0      0      0      0      0      0      0      0";
  // >FB8 plus nine rows of eight (>48 words) is >1000, so the last row ends exactly on >FFF.
  EXPECT_EQ(PlayCommands("ROMI\nFB8\n", words).transcript,
            Prompt("ROMI") + Screen({"", kStart + "FB8", "", ">> PC", "  FB8" + row, "  FC0" + row, "  FC8" + row,
                                     "  FD0" + row, "  FD8" + row, "  FE0" + row, "  FE8" + row, "  FF0" + row,
                                     "  FF8      0      0      0      0  32640      0      0     -2"}));
}

}  // namespace
}  // namespace quarn
