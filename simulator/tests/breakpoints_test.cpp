// The breakpoint commands: where each kind stops a run and where it must not, their screens, the
// table's listing and renumbering, its limit, and the error conditions of BER.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Program;
using testing::Prompt;
using testing::Screen;

// 0 LACK >41, 1 SACL >10 (writes the odd >41), 2 LAC >10 (reads it), 3 TBLR >11 (reads the old
// word 0 at >11 as its operand, then program word >41, which is 3), 4 B 4 (stops as a transfer to
// itself).
void TableProgram(Machine& m) {
  Program(0, {0x7E41, 0x5010, 0x2010, 0x6711, 0xF900, 0x0004})(m);
  // The value 3 is seen only as a table word. The checked data words are >41 and 0, so a pattern
  // for 3 tells program checks from data checks.
  m.program[0x41] = 3;
}

// 0 LARK AR0,>10, 1 MAR * (forms >10 from AR0 and touches nothing), 2 B 2.
void MarProgram(Machine& m) { Program(0, {0x7010, 0x6888, 0xF900, 0x0002})(m); }

// One run: the commands set breakpoints, the test adds the R, and the other fields say how the run
// must end.
struct StopCase {
  const char* name;
  const char* commands;  // the breakpoints, each with its answers
  void (*program)(Machine&);
  // The engine's stop code: 11000, 12000 or 13000 for an instruction, program or data breakpoint,
  // plus the entry's number from 1.
  int32_t stop;
  int32_t address;       // of the instruction the status shows
  const char* message;
};

// Both programs end in a branch to itself, so a run whose breakpoint does not match still ends,
// and with this message.
constexpr const char* kSelf = ">>> BRANCHING TO SELF <<<";
constexpr const char* kData1 = ">>> DATA RAM BREAKPOINT #  1 <<<";

// In TableProgram the checked data accesses are the write of >41 by instruction 1, the read of >41
// by 2 and the read of 0 by 3. So an odd pattern stops at 1 and an even one only at 3. A range
// from >12 to >10 is not turned round and matches nothing. In the last case entries 3 and 4 both
// match the write, and the lower number gives 13003.
const StopCase kStopCases[] = {
    {"read range stops at the read", "BDR\n10\n10\n", TableProgram, 13001, 2, kData1},
    {"write range stops at the write", "BDW\n10\n10\n", TableProgram, 13001, 1, kData1},
    {"read-write range stops at the first of both", "BDRW\n10\n10\n", TableProgram, 13001, 1, kData1},
    {"range misses other addresses", "BDRW\n11\n11\n", MarProgram, kStopBranchToSelf, 2, kSelf},
    {"range whose first address is above its last", "BDRW\n12\n10\n", TableProgram, kStopBranchToSelf, 4, kSelf},
    {"TBLR's operand is read", "BDR\n11\n11\n", TableProgram, 13001, 3, kData1},
    {"TBLR's store is no checked write", "BDW\n11\n11\n", TableProgram, kStopBranchToSelf, 4, kSelf},
    {"MAR counts as a read of its address", "BDR\n10\n10\n", MarProgram, 13001, 1, kData1},
    {"MAR is no write", "BDW\n10\n10\n", MarProgram, kStopBranchToSelf, 2, kSelf},
    {"odd pattern at the first odd word", "BDP\nXXXXXXXXXXXXXXX1\n", TableProgram, 13001, 1, kData1},
    {"even pattern at the first even word", "BDP\nXXXXXXXXXXXXXXX0\n", TableProgram, 13001, 3, kData1},
    {"blank pattern matches every access", "BDP\n\n", TableProgram, 13001, 1, kData1},
    {"data pattern ignores table words", "BDP\n0000000000000011\n", TableProgram, kStopBranchToSelf, 4, kSelf},
    {"program pattern on the table word", "BPP\n0000000000000011\n", TableProgram, 12001, 3,
     ">>> PROGRAM ROM BREAKPOINT #  1 <<<"},
    {"program pattern ignores data words", "BPP\n0000000001000001\n", TableProgram, kStopBranchToSelf, 4, kSelf},
    {"program range on the table address", "BPR\n41\n41\n", TableProgram, 12001, 3,
     ">>> PROGRAM ROM BREAKPOINT #  1 <<<"},
    {"program range ignores data addresses", "BPR\n10\n11\n", TableProgram, kStopBranchToSelf, 4, kSelf},
    {"instruction address after it executed", "BIAQ\n2\n", TableProgram, 11001, 2,
     ">>> INSTRUCTION ACQUISITION BREAK POINT #  1     <<<"},
    {"instruction address never fetched", "BIAQ\n5\n", TableProgram, kStopBranchToSelf, 4, kSelf},
    {"the first entry that matches names the stop", "BIAQ\n30\nBDR\n20\n20\nBDW\n10\n10\nBDRW\n10\n10\n",
     TableProgram, 13003, 1, ">>> DATA RAM BREAKPOINT #  3 <<<"},
};

TEST(BreakpointStops, EachKindStopsWhereItMustAndNowhereElse) {
  for (const StopCase& c : kStopCases) {
    // A fresh session for each case, so no breakpoint or memory word is carried into the next.
    testing::Played played = PlayCommands(std::string(c.commands) + "R\n", c.program);
    const Machine& m = played.emu->machine;
    EXPECT_EQ(m.control.stopCode, c.stop) << c.name;
    EXPECT_EQ(m.control.instructionAddress, c.address) << c.name;
    // The message must be the last thing shown, which also proves that the run did not go on to a
    // second stop.
    EXPECT_TRUE(played.transcript.ends_with(std::string(c.message) + "\n")) << c.name << "\n" << played.transcript;
  }
}

TEST(BreakpointStops, InstructionBreakShowsTheInstructionJustExecuted) {
  // BIAQ 20: the NOP at >20 has run, PC is already at >21, and a further R goes on from there.
  auto program = [](Machine& m) {
    // Starting one word before the breakpoint gives the status a previous PC of >1F and a clock of
    // 2, for the two NOPs.
    m.regs.pc = 0x1F;
    // The branch stands at >21 with its target in >22, so the second R ends there.
    Program(0x1F, {0x7F80, 0x7F80, 0xF900, 0x0021})(m);
  };
  testing::Played played = PlayCommands("BIAQ\n20\nR\nR\n", program);
  const std::string stopped =
      Screen({"", ">>PC=  20    OPCODE=7F80    NOP                     PREVIOUS PC=  1F", "",
              "         ARP      AR0      AR1     TREG        PREG         ACC        CLK",
              "INTEGER    0        0        0        0           0           0          2",
              "HEX        0        0        0        0           0           0          2", "",
              ">>STK=   0    0    0    0          DP = 0      INTF= 0      OV = 0",
              "                                   BIO= 1      INTM= 0      OVM= 0", "",
              ">>> INSTRUCTION ACQUISITION BREAK POINT #  1     <<<"});
  std::string shown = played.transcript;
  std::string setUp = Prompt("BIAQ") + Screen({"", "BREAK ON INSTRUCTION ACQUISITION", "ENTER THE ADDRESS (IN HEX)20"});
  // The first R is checked from the start of the transcript and the second from its end. A wrong
  // first screen ends the test here, as the later checks build on it.
  ASSERT_TRUE(shown.starts_with(setUp + Prompt("R") + stopped)) << shown;
  EXPECT_TRUE(shown.ends_with(">>> BRANCHING TO SELF <<<\n")) << shown;
  EXPECT_EQ(played.emu->machine.regs.pc, 0x21);
}

TEST(BreakpointCommands, RangeAndPatternScreens) {
  // The answer appears directly after its question, with no blank between, because the question
  // ends without a space.
  EXPECT_EQ(PlayCommands("BDRW\n10\n1F\n").transcript,
            Prompt("BDRW") + Screen({"", "BREAK ON DATA RAM READ AND WRITE", "ENTER THE BEGINNING ADDRESS (IN HEX)10",
                                     "ENTER THE ENDING ADDRESS (IN HEX)1F"}));
  // Every character but X makes its bit compared; only a 1 asks for a one.
  testing::Played played = PlayCommands("BPP\n1X0a-X\n");
  // The first character typed stands under bit 15. Each bit takes three columns, so the ten
  // positions not typed leave 30 blanks.
  EXPECT_EQ(played.transcript,
            Prompt("BPP") + Screen({"", "BREAK ON PROGRAM ROM READ", "ENTER BIT PATTERN OF 16 BITS (0,1,X)",
                                    "FIRST BIT IS MSB1X0a-X", "", "THE 16 BITS ENTERED ARE:  ",
                                    "15 14 13 12 11 10  9  8  7  6  5  4  3  2  1  0",
                                    "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --",
                                    " 1  X  0  a  -  X " + std::string(30, ' ')}));
  const Breakpoint& entry = played.emu->machine.breaks.entries[0];
  // Field a holds the bits that must be one: only the leading 1 asks for that, hence bit 15 alone.
  EXPECT_EQ(entry.a, 0x8000);
  // Field b holds the bits compared. The two X clear bits 14 and 10, which gives >BBFF. The ten
  // positions not typed are compared as zeros, unlike a wholly blank answer, which matches every
  // access in the stop cases above.
  EXPECT_EQ(entry.b, 0xBBFF);
  EXPECT_EQ(entry.type, kBreakProgramPattern);
}

TEST(BreakpointCommands, InvalidAnswersDropTheNewEntry) {
  // The first case fails only at its second question, and the good first answer must not leave
  // half an entry behind. The others are too long or not hexadecimal.
  for (const char* commands : {"BDR\n10\nXYZ\n", "BDW\n12345\n", "BIAQ\nG\n", "BDP\n00000000000000000\n"})
    EXPECT_EQ(PlayCommands(commands).emu->machine.breaks.count, 0) << commands;
  // Sixteen zeros and an X make 17 characters. The length alone is refused, even when the extra
  // character would leave its bit uncompared.
  std::string shown = PlayCommands("BDP\n0000000000000000X\n").transcript;
  EXPECT_TRUE(shown.ends_with("FIRST BIT IS MSB0000000000000000X\n>>> ERROR<<< INPUTTED TOO MANY CHARACTERS\n"))
      << shown;
}

TEST(BreakpointCommands, ListingRemovalAndRenumbering) {
  // One entry of each of the seven kinds, listed before and after the first is removed.
  std::string commands =
      "BDR\n10\n10\nBDW\n20\n21\nBIAQ\n30\nBDP\nX1\nBPP\n1\nBDRW\n80\n8F\nBPR\n600\nFFF\nDB\nRB\n1\nDB\n";
  testing::Played played = PlayCommands(commands);
  std::string shown = played.transcript;
  const std::string header = "REF#    SET BY      ADDRESS            VALUE\n"
                             "----    ------      -------            -----\n";
  // Ranges and instruction addresses stand in the ADDRESS column, patterns in the VALUE column,
  // padded to 16 characters. This listing is in the middle of the transcript, so it is searched
  // for.
  EXPECT_NE(shown.find(Prompt("DB") + "\n" + header +
                       " 1      BDR     >  10 - >  10\n"
                       " 2      BDW     >  20 - >  21\n"
                       " 3      BIAQ        >  30\n"
                       " 4      BDP                     <X1              \n"
                       " 5      BPP                     <1               \n"
                       " 6      BDRW    >  80 - >  8F\n"
                       " 7      BPR     > 600 - > FFF\n"),
            std::string::npos)
      << shown;
  // RB shows the entry it deleted, and the old numbers 2 to 7 become 1 to 6 in the same order.
  EXPECT_TRUE(shown.ends_with(Prompt("RB") + Screen({"", "ENTER A BREAKPOINT REFERENCE NUMBER1", "",
                                                     "BREAKPOINT DELETED", "BDR      >  10 - >  10"}) +
                              Prompt("DB") + "\n" + header +
                              " 1      BDW     >  20 - >  21\n"
                              " 2      BIAQ        >  30\n"
                              " 3      BDP                     <X1              \n"
                              " 4      BPP                     <1               \n"
                              " 5      BDRW    >  80 - >  8F\n"
                              " 6      BPR     > 600 - > FFF\n"))
      << shown;
  EXPECT_EQ(played.emu->machine.breaks.count, 6);
}

TEST(BreakpointCommands, RemovedEntriesShowTheirKindAndLeaveTheirSlot) {
  // RB counts in hexadecimal like every count; a number past the table changes nothing.
  std::string shown = PlayCommands("BIAQ\n7\nBDP\n1X\nRB\n3\nRB\n2\nRB\n0\nDB\n").transcript;
  // Number 3 is one past the two entries, so it is refused and number 2 still means the pattern in
  // the next RB.
  EXPECT_NE(shown.find("NUMBER3\n>>> ERROR <<< INVALID INPUT\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("BREAKPOINT DELETED\nBDP      <1X              \n"), std::string::npos) << shown;
  // The entry at >7 is still listed after RB was given 0, so 0 deletes nothing.
  EXPECT_TRUE(shown.ends_with(" 1      BIAQ        >   7\n")) << shown;
  // A blank answer keeps what the slot held: here the last entry, which moved up and left its copy.
  testing::Played played = PlayCommands("BDR\n10\n10\nBDW\n20\n21\nBIAQ\n30\nRB\n1\nBDR\n\n\nDB\n");
  // Removing the first of three moves the others up, and slot 3 keeps its old copy of the BIAQ at
  // >30. The new BDR takes that slot, and its two blank answers leave >30 as both ends of the
  // range.
  EXPECT_TRUE(played.transcript.ends_with(" 1      BDW     >  20 - >  21\n"
                                          " 2      BIAQ        >  30\n"
                                          " 3      BDR     >  30 - >  30\n"))
      << played.transcript;
}

TEST(BreakpointCommands, TheTwentyFirstEntryIsRefused) {
  std::string twenty;
  // The numbers are written in decimal and read as hexadecimal, so "10" means >10. That does no
  // harm, as the test needs only twenty valid entries.
  for (int i = 0; i < 20; ++i) twenty += "BIAQ\n" + std::to_string(i) + "\n";
  testing::Played played = PlayCommands(twenty + "BDR\n");
  // The error follows the prompt at once: a full table is noticed before the heading and the
  // questions.
  EXPECT_TRUE(played.transcript.ends_with(Prompt("BDR") + ">>> ERROR <<< NUMBER OF BREAKPOINTS EXCEEDED 20\n"))
      << played.transcript;
  EXPECT_EQ(played.emu->machine.breaks.count, 20);
}

TEST(ErrorConditions, TableTogglesAndRefusals) {
  const std::string table = Screen({"", "            BREAK ON ERROR CONDITIONS", "            ----- -- ----- ----------",
                                    ""});
  // The 1 and the 8 with a leading blank each toggle, 9 and 12x are too large, -1 and A are
  // invalid, and the two 6 cancel out. A blank answer ends the first BER and 0 ends the second,
  // which is there to show the table after the changes.
  testing::Played played = PlayCommands("BER\n1\n 8\n9\n-1\nA\n12x\n6\n6\n\nBER\n0\n");
  EXPECT_EQ(played.transcript,
            Prompt("BER") + table +
                Screen({"1) STACK OVERFLOW  = OFF     2) STACK UNDERFLOW = OFF",
                        "3) AR OVERFLOW     = OFF     4) AR UNDERFLOW    = OFF",
                        "5) MPY 8000 X 8000 = ON      6) ACC OVERFLOW    = OFF",
                        "7) PROGRAM MEMORY ADDRESS >1535      = OFF",
                        "8) ATTEMPTED TBL WRITE INTO CHIP ROM = ON ", "",
                        "ENTER CONDITION # TO BE TOGGLED1", "ENTER CONDITION # TO BE TOGGLED 8",
                        "ENTER CONDITION # TO BE TOGGLED9", ">>> ERROR <<< ENTERED CONDITION # GREATER THAN 8",
                        "ENTER CONDITION # TO BE TOGGLED-1", ">>> ERROR <<< INVALID INPUT",
                        "ENTER CONDITION # TO BE TOGGLEDA", ">>> ERROR <<< INVALID INPUT",
                        "ENTER CONDITION # TO BE TOGGLED12x", ">>> ERROR <<< ENTERED CONDITION # GREATER THAN 8",
                        "ENTER CONDITION # TO BE TOGGLED6", "ENTER CONDITION # TO BE TOGGLED6",
                        "ENTER CONDITION # TO BE TOGGLED"}) +
                Prompt("BER") + table +
                Screen({"1) STACK OVERFLOW  = ON      2) STACK UNDERFLOW = OFF",
                        "3) AR OVERFLOW     = OFF     4) AR UNDERFLOW    = OFF",
                        "5) MPY 8000 X 8000 = ON      6) ACC OVERFLOW    = OFF",
                        "7) PROGRAM MEMORY ADDRESS >1535      = OFF",
                        "8) ATTEMPTED TBL WRITE INTO CHIP ROM = OFF", "", "ENTER CONDITION # TO BE TOGGLED0"}));
  // Conditions 5 and 8 are on at the start. Toggling 1 turns it on and toggling 8 turns it off,
  // which leaves 1 and 5.
  EXPECT_EQ(played.emu->machine.breaks.errorBreakMask, kErrorStackOverflow | kErrorMpy8000);
}

TEST(ErrorConditions, ConditionSevenStopsFetchesAndTableTransfersDifferently) {
  auto fetch = [](Machine& m) {
    // >600 is 1536, the first address after the last one allowed, 1535.
    m.regs.pc = 0x600;
    m.program[0x600] = 0x7F80;
  };
  // The 7 turns the condition on and the 0 leaves BER before the run.
  std::string shown = PlayCommands("BER\n7\n0\nR\n", fetch).transcript;
  EXPECT_TRUE(shown.ends_with(">>> ADDRESSED BEYOND END OF 1536 WORD PRG ROM <<<\n")) << shown;
  // LACK can only reach >FF, so the table address comes from memory: LAC >10 holding >600, TBLR >11.
  auto table = [](Machine& m) {
    // LAC brings >600 into the accumulator, from which TBLR takes its program address. The fetches
    // at 0 and 1 are in range, so only the table read can stop the run.
    m.data[0x10] = 0x600;
    Program(0, {0x2010, 0x6711})(m);
  };
  shown = PlayCommands("BER\n7\n0\nR\n", table).transcript;
  // A table transfer is reported as an error breakpoint with the condition's name, not with the
  // message for a fetch.
  EXPECT_TRUE(shown.ends_with(Screen({"", ">>> ERROR BREAKPOINT <<< ", "    PROGRAM MEMORY ADDRESS >1535"}))) << shown;
}

}  // namespace
}  // namespace quarn
