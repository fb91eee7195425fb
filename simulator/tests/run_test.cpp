// Running, stepping and the reaction to every stop code, with small programs put into memory.
#include <gtest/gtest.h>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Program;
using testing::Prompt;
using testing::Screen;

// Puts short programs into memory, runs them with the run and step commands, and compares the
// screen with the expected status display and closing message. Status builds that display from the
// lines that differ between cases, with defaults for a machine whose stack and flags are as at
// power-up. Many programs finish with a branch to its own address, which stops the run by itself
// and so gives a known end. Where a stop also changes control state, such as the step limit, the
// pending input or the error flags, the test reads it from the emulator after the session.
const std::string kHeader = "         ARP      AR0      AR1     TREG        PREG         ACC        CLK";
const std::string kEmptyStack = ">>STK=   0    0    0    0          DP = 0      INTF= 0      OV = 0";
// The blanks on the left are the place where stars appear under the stack levels in use.
const std::string kPowerUpFlags = "                                   BIO= 1      INTM= 0      OVM= 0";

// The two rows give the same registers in decimal and in hexadecimal, so a changed value must be
// changed in both. Other flags can be given only together with a stack line, since the defaults
// fill from the right.
std::string Status(const std::string& pcLine, const std::string& integerRow, const std::string& hexRow,
                   const std::string& stack = kEmptyStack, const std::string& flags = kPowerUpFlags) {
  return Screen({"", pcLine, "", kHeader, integerRow, hexRow, "", stack, flags});
}

// There is no line end after the question because the answer is echoed on the same line; the tests
// add it together with the answer.
const std::string kContinue = Screen({"", "ENTER <CR> TO CONTINUE"}) + "      \"-\" TO RETURN TO MAIN";

// The clock stays at 0, which shows that the illegal word was fetched but cost no cycle.
TEST(StopReactions, IllegalOpcodeStopsWithoutExecuting) {
  EXPECT_EQ(PlayCommands("R\n", Program(0, {0xA000})).transcript,
            Prompt("R") +
                Status(">>PC=   0    OPCODE=A000    ILGL                    PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          0",
                       "HEX        0        0        0        0           0           0          0") +
                ">>> ILLEGAL OPCODE <<<\n");
}

// The branch at 0 has 0 as its target word. The run stops with the clock at 1, where a branch that
// is carried through adds 2.
TEST(StopReactions, BranchToSelfCountsOnlyTheBranchsExtraCycle) {
  EXPECT_EQ(PlayCommands("RUN\n", Program(0, {0xF900, 0x0000})).transcript,
            Prompt("RUN") +
                Status(">>PC=   0    OPCODE=F900    B                       PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          1",
                       "HEX        0        0        0        0           0           0          1") +
                ">>> BRANCHING TO SELF <<<\n");
}

// At one cycle for each ADD the clock ends at 4096, hexadecimal 1000, with FFF as the last address
// fetched.
TEST(StopReactions, RunningOffTheEndOfProgramMemory) {
  // An empty memory is 4096 ADDs of word 0; the fetch at 4096 is not made.
  EXPECT_EQ(PlayCommands("C\n").transcript,
            Prompt("C") +
                Status(">>PC= FFF    OPCODE=   0    ADD                     PREVIOUS PC= FFE",
                       "INTEGER    0        0        0        0           0           0       4096",
                       "HEX        0        0        0        0           0           0       1000") +
                ">>> ADDRESSED BEYOND END OF 4096 WORD PRG ROM <<<\n");
}

TEST(StopReactions, StopCodesWithoutAMessageOfTheirOwn) {
  // A bad indirect operand stops before the instruction; so does a key, before the first one.
  EXPECT_EQ(PlayCommands("R\n", Program(0, {0x0082})).transcript,
            Prompt("R") +
                Status(">>PC=   0    OPCODE=  82    ADD                     PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          0",
                       "HEX        0        0        0        0           0           0          0") +
                "STOPCD =   8662\n");
  // The key is tested before the first fetch, so the status shows opcode 0 and not the 7F80 that
  // is in memory. The last case below has SUBC turn ACC 0 into 1, while the ADD after it is
  // fetched but not run: PC is 1 and the clock still 1.
  KeyHook alwaysPressed{[](void*) { return true; }, nullptr};
  EXPECT_EQ(PlayCommands("R\n", Program(0, {0x7F80}), alwaysPressed).transcript,
            Prompt("R") +
                Status(">>PC=   0    OPCODE=   0    ADD                     PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          0",
                       "HEX        0        0        0        0           0           0          0") +
                "STOPCD =   5000\n");
  // After SUBC the ADD that follows must wait.
  EXPECT_EQ(PlayCommands("R\n", Program(0, {0x6400, 0x0000})).transcript,
            Prompt("R") +
                Status(">>PC=   1    OPCODE=   0    ADD                     PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           1          1",
                       "HEX        0        0        0        0           0           1          1") +
                "STOPCD =   9950\n");
}

// With data word 0 the subtraction from -1 stays negative, so SUBC just shifts the accumulator
// left: -1 becomes -2, or FFFFFFFE. The clock at 1 shows that this happened before the warning.
TEST(StopReactions, SubcWithANegativeAccumulatorCompletesThenWarns) {
  auto prepare = [](Machine& m) {
    m.regs.acc = -1;
    m.program[0] = 0x6400;
  };
  EXPECT_EQ(PlayCommands("R\n", prepare).transcript,
            Prompt("R") +
                Status(">>PC=   0    OPCODE=6400    SUBC                    PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0          -2          1",
                       "HEX        0        0        0        0           0    FFFFFFFE          1") +
                ">>> WARNING -- NEGATIVE OPERANDS NOT ALLOWED FOR SUBC <<<\n");
}

// The first word sets DP to 1. The low seven bits of 207F then address word 128 + 127 = 255,
// beyond 143, the last word of the RAM. The clock reads 2, so the LAC has been counted although it
// stops the run.
TEST(StopReactions, DataAddressBeyondTheRam) {
  EXPECT_EQ(PlayCommands("R\n", Program(0, {0x6E01, 0x207F})).transcript,
            Prompt("R") +
                Status(">>PC=   1    OPCODE=207F    LAC                     PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          2",
                       "HEX        0        0        0        0           0           0          2",
                       ">>STK=   0    0    0    0          DP = 1      INTF= 0      OV = 0") +
                ">>> ADDRESSED BEYOND END OF 144 WORD DATA RAM <<<\n");
}

// The blank answer lets the second step run the MPY. The true product of -32768 by itself is
// 40000000, but this multiplier gives C0000000, which is why the case counts as an error
// condition. The error list takes the place of the question about continuing.
TEST(StopReactions, ErrorBreakListsTheConditionsAndClearsThem) {
  auto prepare = [](Machine& m) {
    m.data[0] = -32768;
    m.program[0] = 0x6A00;  // LT 0
    m.program[1] = 0x6D00;  // MPY 0
  };
  testing::Played played = PlayCommands("SS\n\n", prepare);
  EXPECT_EQ(played.transcript,
            Prompt("SS") +
                Status(">>PC=   0    OPCODE=6A00    LT                      PREVIOUS PC=   0",
                       "INTEGER    0        0        0   -32768           0           0          1",
                       "HEX        0        0        0     8000           0           0          1") +
                kContinue + "\n" +
                Status(">>PC=   1    OPCODE=6D00    MPY                     PREVIOUS PC=   0",
                       "INTEGER    0        0        0   -32768 -1073741824           0          2",
                       "HEX        0        0        0     8000    C0000000           0          2") +
                Screen({"", ">>> ERROR BREAKPOINT <<< ", "    MPY 8000 X 8000"}));
  // The break also ends single stepping, so a later run starts with no condition left over and no
  // step count.
  EXPECT_EQ(played.emu->machine.breaks.errorFlags, 0);
  EXPECT_FALSE(played.emu->singleStep);
  EXPECT_EQ(played.emu->machine.breaks.stepCount, 0);
}

TEST(StopReactions, FetchAboveTheChipRomWhenConditionSevenIsOn) {
  auto prepare = [](Machine& m) {
    // The bit is added to the mask, which keeps the conditions already on. Hexadecimal 600 is
    // 1536, the first address above 1535.
    m.breaks.errorBreakMask |= kErrorProgramAbove1535;
    m.regs.pc = 0x600;
    m.program[0x600] = 0x7F80;
  };
  std::string shown = PlayCommands("R\n", prepare).transcript;
  EXPECT_NE(shown.find(">>PC= 600    OPCODE=7F80    NOP "), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("\n>>> ADDRESSED BEYOND END OF 1536 WORD PRG ROM <<<\n")) << shown;
}

TEST(StopReactions, BreakpointsNameTheirNumber) {
  // The entry goes in at index 1 with a count of 2, so the message must say 2, the index plus one.
  // The words are copied to a vector because the array behind an initializer list does not outlive
  // the expression that made it.
  auto with = [](Breakpoint entry, std::initializer_list<int> words) {
    std::vector<int> program(words);
    return [entry, program](Machine& m) {
      m.breaks.count = 2;
      m.breaks.entries[1] = entry;
      for (std::size_t i = 0; i < program.size(); ++i) m.program[i] = static_cast<int16_t>(program[i]);
    };
  };
  Breakpoint instruction{0, 0, kBreakInstruction, kBreakInstruction, {}, {}};
  // A range of one word: 2010 reads data address 10 on page 0, which is the start and the end of
  // the range.
  Breakpoint data{0x10, 0x10, kDirectionRead, kBreakDataRange, {}, {}};
  Breakpoint table{0, 0xFFF, kBreakProgramRange, kBreakProgramRange, {}, {}};
  EXPECT_TRUE(PlayCommands("R\n", with(instruction, {0x7F80})).transcript.ends_with(
      "\n\n>>> INSTRUCTION ACQUISITION BREAK POINT #  2     <<<\n"));
  EXPECT_TRUE(PlayCommands("R\n", with(data, {0x2010})).transcript.ends_with(
      "\n\n>>> DATA RAM BREAKPOINT #  2 <<<\n"));
  EXPECT_TRUE(PlayCommands("R\n", with(table, {0x6700})).transcript.ends_with(
      "\n\n>>> PROGRAM ROM BREAKPOINT #  2 <<<\n"));
}

// The third NOP is at address 2 and ends at clock 3. This message comes before the status, while
// the messages of the other stops follow it.
TEST(RunControl, StepsExpireAfterTheNumberGiven) {
  testing::Played played = PlayCommands("NB\n3\nR\n", Program(0, {0x7F80, 0x7F80, 0x7F80, 0x7F80}));
  EXPECT_EQ(played.transcript,
            Prompt("NB") + Screen({"", "ENTER NUMBER OF INSTRUCTIONS TILL BREAK3"}) + Prompt("R") +
                ">>> \"STEPS\" HAVE EXPIRED <<<\n" +
                Status(">>PC=   2    OPCODE=7F80    NOP                     PREVIOUS PC=   1",
                       "INTEGER    0        0        0        0           0           0          3",
                       "HEX        0        0        0        0           0           0          3"));
  // The limit is used up by the stop, so it has to be given again for another run.
  EXPECT_FALSE(played.emu->stepsActive);
  EXPECT_EQ(played.emu->stepsCount, 0);
}

// Zero must not mean a stop at once: the run goes on to the end of program memory.
TEST(RunControl, NbZeroRunsWithoutAStepLimit) {
  std::string shown = PlayCommands("NB\n0\nR\n").transcript;
  EXPECT_TRUE(shown.ends_with(">>> ADDRESSED BEYOND END OF 4096 WORD PRG ROM <<<\n")) << shown;
}

// A blank answer takes one more step. X is refused and the question is put again without a step,
// so the third NOP is not reached before the minus.
TEST(RunControl, SingleStepAsksBeforeEachFurtherStep) {
  EXPECT_EQ(PlayCommands("SS\n\nX\n-\n", Program(0, {0x7F80, 0x7F80, 0x7F80})).transcript,
            Prompt("SS") +
                Status(">>PC=   0    OPCODE=7F80    NOP                     PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          1",
                       "HEX        0        0        0        0           0           0          1") +
                kContinue + "\n" +
                Status(">>PC=   1    OPCODE=7F80    NOP                     PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          2",
                       "HEX        0        0        0        0           0           0          2") +
                kContinue + "X\n" + "* * * INVALID COMMAND * * *\n" + kContinue + "-\n");
}

// The stop leaves PC at 1, so SS fetches the same ADD and meets the same wait. The clock and the
// accumulator do not move, and no question about continuing follows.
TEST(RunControl, SingleStepAfterASubcWaitStopsAgainAtOnce) {
  // The ADD is fetched again, so it is now also its own previous instruction.
  auto waited = [](const char* previous) {
    return Status(std::string(">>PC=   1    OPCODE=   0    ADD                     PREVIOUS PC=   ") + previous,
                  "INTEGER    0        0        0        0           0           1          1",
                  "HEX        0        0        0        0           0           1          1") +
           "STOPCD =   9950\n";
  };
  EXPECT_EQ(PlayCommands("R\nSS\n", Program(0, {0x6400, 0x0000})).transcript,
            Prompt("R") + waited("0") + Prompt("SS") + waited("1"));
}

// The call at 0 takes two words and pushes 2; the call at 4 pushes 6 on top of it. Both levels get
// a star. The clock is 2 + 2 for the calls and 1 for the branch at 8 that stops the run.
TEST(RunControl, CallsShowAStarForEachStackLevelInUse) {
  std::string shown =
      PlayCommands("R\n", Program(0, {0xF800, 0x0004, 0, 0, 0xF800, 0x0008, 0, 0, 0xF900, 0x0008})).transcript;
  EXPECT_EQ(shown, Prompt("R") +
                       Status(">>PC=   8    OPCODE=F900    B                       PREVIOUS PC=   4",
                              "INTEGER    0        0        0        0           0           0          5",
                              "HEX        0        0        0        0           0           0          5",
                              ">>STK=   6    2    0    0          DP = 0      INTF= 0      OV = 0",
                              "         *    *                    BIO= 1      INTM= 0      OVM= 0") +
                       ">>> BRANCHING TO SELF <<<\n");
}

TEST(RunControl, TimedInterruptRaisesTheFlagAndTheRunGoesOn) {
  auto prepare = [](Machine& m) {
    m.timed = {2, 1, 2, 1};  // period 2, once, due at 2
    for (int address : {0, 1, 2, 3}) m.program[address] = 0x7F80;
    // F900 is 63744, too large for a signed 16-bit word; the cast stores the same bits as -1792.
    m.program[4] = static_cast<int16_t>(0xF900);
    m.program[5] = 4;
  };
  // The flag is back at 0 because the interrupt was taken, and INTM at 1 holds off another. The
  // count of one is spent, so the timer is no longer active.
  testing::Played played = PlayCommands("R\n", prepare);
  // Taken after the second NOP: the return address 2 is on the stack, interrupts are off.
  EXPECT_TRUE(played.transcript.ends_with(
      ">>STK=   2    0    0    0          DP = 0      INTF= 0      OV = 0\n"
      "         *                         BIO= 1      INTM= 1      OVM= 0\n"
      ">>> BRANCHING TO SELF <<<\n"))
      << played.transcript;
  EXPECT_EQ(played.emu->machine.timed.active, 0);
}

TEST(RunControl, StepsThatRunOutAsATimedInterruptFallsDueStillStopTheRun) {
  // Period 5 from clock 0 and NB 5: the fifth NOP ends at clock 5, where both are due. The request
  // is made (INTF, waiting behind INTM) and the steps have expired all the same.
  auto prepare = [](Machine& m) {
    // Program returns a function, which is called here at once so that INTM can be set on the same
    // machine. The branch to itself at 6 would end the run with another message if the step limit
    // were missed.
    Program(0, {0x7F80, 0x7F80, 0x7F80, 0x7F80, 0x7F80, 0x7F80, 0xF900, 0x0006})(m);
    m.control.intm = 1;
  };
  testing::Played played = PlayCommands("TIC\n5\n1\nNB\n5\nR\n", prepare);
  EXPECT_TRUE(played.transcript.ends_with(
      Prompt("R") + ">>> \"STEPS\" HAVE EXPIRED <<<\n" +
      Status(">>PC=   4    OPCODE=7F80    NOP                     PREVIOUS PC=   3",
             "INTEGER    0        0        0        0           0           0          5",
             "HEX        0        0        0        0           0           0          5",
             ">>STK=   0    0    0    0          DP = 0      INTF= 1      OV = 0",
             "                                   BIO= 1      INTM= 1      OVM= 0")))
      << played.transcript;
  EXPECT_EQ(played.emu->machine.timed.active, 0);
  EXPECT_FALSE(played.emu->stepsActive);
}

// Interrupts are allowed at power-up, INTM being 0, so the 1 here comes from the reset.
TEST(RunControl, ResetKeepsTheAccumulatorAndDisablesInterrupts) {
  testing::Played played = PlayCommands("RS\n", [](Machine& m) {
    m.regs.acc = 5;
    m.regs.pc = 7;
  });
  EXPECT_EQ(played.transcript, Prompt("RS") + "\n");
  EXPECT_EQ(played.emu->machine.regs.acc, 5);
  EXPECT_EQ(played.emu->machine.regs.pc, 0);
  EXPECT_EQ(played.emu->machine.control.intm, 1);
}

// The question has two forms that differ in the blanks before MAIN: the first when a run reaches
// the IN, the second when a new run finds that IN still waiting.
const std::string kAsk = "ENTER INPUT VALUE (IN HEX) OR \"-\" TO RETURN TO   MAIN";
const std::string kAskAgain = "ENTER INPUT VALUE (IN HEX) OR \"-\" TO RETURN TO       MAIN";

// The status before the question has the IN half done, at clock 1. The answer goes to data word 0,
// from where the LAC brings it to the accumulator as 4660, hexadecimal 1234. The clock ends at 2 +
// 1 + 1 = 4.
TEST(ConsolePorts, InputIsAskedForAfterTheStatus) {
  EXPECT_EQ(PlayCommands("R\n1234\n", Program(0, {0x4000, 0x2000, 0xF900, 0x0002})).transcript,
            Prompt("R") +
                Status(">>PC=   0    OPCODE=4000    IN                      PREVIOUS PC=   0",
                       "INTEGER    0        0        0        0           0           0          1",
                       "HEX        0        0        0        0           0           0          1") +
                Screen({"", kAsk + "1234"}) +
                Status(">>PC=   2    OPCODE=F900    B                       PREVIOUS PC=   1",
                       "INTEGER    0        0        0        0           0        4660          4",
                       "HEX        0        0        0        0           0        1234          4") +
                ">>> BRANCHING TO SELF <<<\n");
}

// C goes straight to the question, with no second status before it. The 5 then completes the IN
// and the LAC loads it.
TEST(ConsolePorts, MinusLeavesTheInputPendingUntilTheNextRun) {
  testing::Played played = PlayCommands("R\n-\nC\n5\n", Program(0, {0x4000, 0x2000, 0xF900, 0x0002}));
  // Skips the question and the two characters of its echoed answer, the minus and the line end.
  std::string afterMinus = played.transcript.substr(played.transcript.find(kAsk + "-\n") + kAsk.size() + 2);
  EXPECT_EQ(afterMinus.substr(0, (Prompt("C") + Screen({"", kAskAgain + "5"})).size()),
            Prompt("C") + Screen({"", kAskAgain + "5"}));
  EXPECT_EQ(played.emu->machine.regs.acc, 5);
  EXPECT_FALSE(played.emu->inputPending);
}

TEST(ConsolePorts, AnInvalidAnswerCompletesTheInWithZeroAndPauses) {
  // As a port file that gives no word: the IN takes 0 and the run stops after it, single-stepping.
  const std::string paused =
      Status(">>PC=   0    OPCODE=4000    IN                      PREVIOUS PC=   0",
             "INTEGER    0        0        0        0           0           0          2",
             "HEX        0        0        0        0           0           0          2") +
      kContinue + "-\n";
  struct Case {
    const char* commands;
    std::string asked;
  };
  // The bad answer is given once to the first question and once to the repeated one; both must end
  // the same way.
  for (const Case& c : {Case{"R\nXYZ\n-\n", kAsk}, Case{"R\n-\nC\nXYZ\n-\n", kAskAgain}}) {
    auto program = Program(0, {0x4000, 0x2000, 0xF900, 0x0002});
    // The capture copies the loader before the assignment replaces it, so the new function calls
    // the old one and not itself.
    program = [program](Machine& m) {
      program(m);
      // A 7 is put there first, so that the 0 found afterwards must have been written by the IN.
      m.data[0] = 7;
    };
    testing::Played played = PlayCommands(c.commands, program);
    EXPECT_TRUE(played.transcript.ends_with(Screen({"", c.asked + "XYZ", ">>> ERROR<<< INVALID INPUT"}) + paused))
        << c.commands << "\n" << played.transcript;
    const Machine& m = played.emu->machine;
    EXPECT_EQ(m.data[0], 0) << c.commands;
    EXPECT_EQ(m.regs.pc, 1) << c.commands;
    EXPECT_FALSE(played.emu->inputPending) << c.commands;
    // Stepping was turned on by the bad answer and is turned off again by the minus that ends the
    // script.
    EXPECT_FALSE(played.emu->singleStep) << c.commands;
  }
}

// The waiting IN belongs to the old address, so a new PC drops the request and clears the stop
// code with it.
TEST(ConsolePorts, ChangingPcAbandonsThePendingInput) {
  testing::Played played = PlayCommands("R\n-\nPC\n2\n", Program(0, {0x4000, 0x2000, 0xF900, 0x0002}));
  EXPECT_FALSE(played.emu->inputPending);
  EXPECT_EQ(played.emu->machine.control.stopCode, 0);
}

TEST(ConsolePorts, OutputIsShownInHexadecimal) {
  auto prepare = [](Machine& m) {
    m.data[0] = -1;
    m.program[0] = 0x4800;  // OUT 0,PA0
    m.program[1] = static_cast<int16_t>(0xF900);
    m.program[2] = 1;
  };
  std::string shown = PlayCommands("R\n", prepare).transcript;
  // The line is 36 characters long with its line end. It comes right after the prompt, ahead of
  // any status, and shows the data word -1 as FFFF.
  EXPECT_EQ(shown.substr(0, Prompt("R").size() + 36), Prompt("R") + "* * * OUTPUT VALUE (IN HEX) IS FFFF\n");
  EXPECT_TRUE(shown.ends_with(">>> BRANCHING TO SELF <<<\n"));
}

}  // namespace
}  // namespace quarn
