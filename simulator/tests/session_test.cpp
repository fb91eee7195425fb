// Whole sessions: start-up and the mode question, the command loop's matching, the help screens,
// and how a session ends.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::Opening;
using testing::Play;
using testing::PlayCommands;
using testing::Prompt;
using testing::Screen;

// Follows sessions from the title to their end and checks how a typed line is matched to a
// command. Play runs a complete session, mode question included, so the start and end-of-input
// tests use it; the others use PlayCommands, which has already answered that question and takes
// the opening and the final Q off the transcript. The help screens are kept in one table that
// serves two tests: one compares their text, the other looks up the keywords found in it.
// FindCommand is also called directly, to test the matching rule without a console.
const std::string kInputComplete = Screen({"", "* * * * EXECUTION OF JOURNAL FILE COMPLETE * * * *"});

// The digit 1 appears in the echoed answer and also decides which mode line follows it, so Opening
// has to be given the same answer as the script.
TEST(StartUp, TitleModeQuestionAndQuit) {
  testing::Played played = Play("1\nQ\n");
  EXPECT_EQ(played.transcript, Opening('1') + Prompt("Q"));
  EXPECT_EQ(played.emu->machine.pins.mode, kMicrocomputerMode);
  EXPECT_EQ(played.status, 0);
}

// A refused answer brings back the whole question with both choices, not just its last line. QUIT
// ends the session as Q does.
TEST(StartUp, BlankAnswerIsModeZeroAndOtherAnswersAskAgain) {
  const std::string question = Screen({"", "   0 - MICROPROCESSOR MODE (ADDR 0-1535, OFF CHIP)",
                                       "   1 - MICROCOMPUTER  MODE (ADDR 0-1535, ON  CHIP)", ""});
  const std::string ask = "ENTER VALUE TO SELECT MODE OF OPERATION ";
  testing::Played played = Play("2\nX\n\nQUIT\n");
  // Cuts the opening just before the empty line above the first choice. That empty line is already
  // part of the question text, and would otherwise be expected twice.
  std::string title = Opening().substr(0, Opening().find("   0 -") - 1);
  EXPECT_EQ(played.transcript,
            title + question + ask + "2\n" + ">>> ERROR <<< INPUTTED VALUE OTHER THAN 0 OR 1\n" +
                question + ask + "X\n" + ">>> ERROR <<< INPUTTED VALUE OTHER THAN 0 OR 1\n" +
                question + ask + "\n" +
                Screen({"", "YOU ARE IN THE MICROPROCESSOR MODE (ADDR 0-1535,         OFF CHIP)"}) +
                Prompt("QUIT"));
  EXPECT_EQ(played.emu->machine.pins.mode, kMicroprocessorMode);
}

// The open prompt is ended first, then comes the empty line that starts the message. That is why
// the expected text has a line end before kInputComplete.
TEST(EndOfInput, EndsTheSessionOnceWithTheCompletionMessage) {
  // Without a final Q the prompt is left open; the message follows on lines of its own.
  EXPECT_EQ(Play("0\n").transcript,
            Opening() + "\nENTER COMMAND (HELP=<CR>):  \n" + kInputComplete);
  // Also in the middle of a question, and before any mode was chosen.
  EXPECT_EQ(Play("0\nACC\n").transcript,
            Opening() + Prompt("ACC") +
                Screen({"", "PRESENT ACCUMULATOR VALUE", ">       0"}) + "ENTER NEW VALUE (IN HEX)\n" +
                kInputComplete);
  // An empty script still gets the title and the choices, but no answer is echoed and no mode line
  // follows.
  std::string opening = Opening();
  EXPECT_EQ(Play("").transcript,
            opening.substr(0, opening.find("ENTER VALUE")) + "ENTER VALUE TO SELECT MODE OF OPERATION \n" +
                kInputComplete);
}

TEST(CommandLoop, MatchesKeywordsExactlyInTheFirstSixColumns) {
  const std::string invalid = Screen({"", "* * * INVALID COMMAND * * *"});
  // Lower case, a leading blank and a further character within the six columns all prevent a
  // match. RUNNER fills the six columns exactly and is not taken for RUN. The last line holds
  // control and high bytes, which must come back in the echo unchanged.
  for (const char* line : {"run", " R", "R 5", "RUNNER", "ZZ", "\x01\x7f\xff"})
    EXPECT_EQ(PlayCommands(std::string(line) + "\n").transcript, Prompt(line) + invalid) << line;
  // Columns after the sixth are not looked at.
  EXPECT_EQ(PlayCommands("SW    x\n").transcript,
            Prompt("SW    x") + Screen({"", "                        SIMULATION OF THE QRXQUARN",
                                        "                        VERSION #   1.6"}));
  // A line longer than the console's 80 columns is cut; the session goes on.
  std::string longLine(300, 'A');
  // The 220 characters beyond column 80 are dropped. If they were read as further lines, more than
  // one INVALID COMMAND would appear.
  EXPECT_EQ(PlayCommands(longLine + "\n").transcript, Prompt(std::string(80, 'A')) + invalid);
}

// One help screen: the command that shows it and the text expected, line by line.
struct HelpCase {
  const char* command;
  std::vector<std::string_view> lines;  // after the empty line that opens the screen
};

// The main screen has to stay first, because the test of the blank line takes entry 0. The first
// line of a screen is its heading. An entry line begins with three blanks and then its keyword, a
// layout that the keyword test depends on. Blanks inside a line count in the comparison.
const HelpCase kHelpScreens[] = {
    {"DM",
     {"AVAILABLE COMMANDS ARE:  ",
      "   DM,<CR>  = DISPLAY MAIN MENU",
      "   RH       = MODIFY AND INSPECT REGISTERS/FLAGS HELP",
      "   BH       = BREAKPOINT HELP",
      "   MH       = MODIFY AND INSPECT MEMORY HELP",
      "   IOH      = I/O HELP",
      "   TR       = TOGGLE TRACE MODE (ON OR OFF)",
      "   DT       = DISPLAY THE TRACE BUFFER",
      "   STR      = SAVE THE TRACE BUFFER",
      "   EX       = EXECUTE COMMANDS FROM A GIVEN FILE",
      "   JF       = SELECT JOURNAL FILE",
      "   L        = LOAD NEW OBJECT FILE",
      "   NB       = NUMBER OF INSTR TILL BREAK",
      "   TIC      = NUMBER OF CLOCK TICS TILL INTERRUPT",
      "   ZTIC     = DIABLES THE TIC COMMAND",
      "   Z        = ZERO CLOCK COUNTER",
      "   RS       = RESET SIMULATOR",
      "   ST       = STATUS OF REGISTERS",
      "   R,C      = RUN OR CONTINUE SIMULATION",
      "   SS       = SINGLE STEP",
      "   Q        = QUIT SIMULATION"}},
    {"BH",
     {"BREAKPOINT COMMANDS ARE:  ",
      "   BDP      = BREAKPOINT ON DATA PATTERN WHEN R/W FROM/TO DATA   RAM",
      "   BPP      = BREAKPOINT ON DATA PATTERN WHEN READ FROM PROGRAM  ROM",
      "   BDR      = BREAKPOINT ON DATA RAM READ",
      "   BDRW     = BREAKPOINT ON DATA RAM READ AND WRITE",
      "   BDW      = BREAKPOINT ON DATA RAM WRITE",
      "   BER      = BREAKPOINT ON AN ERROR CONDITION",
      "   BIAQ     = BREAKPOINT ON INSTRUCTION ACQUISITION",
      "   BPR      = BREAKPOINT ON PROGRAM ROM READ",
      "   DB       = DISPLAY ALL BREAKPOINTS",
      "   RB       = REMOVE A BREAKPOINT"}},
    {"MH",
     {"MODIFY AND INSPECT MEMORY COMMANDS ARE:  ",
      "   RAM   = MODIFY/INSPECT INDIVIDUAL DATA RAM LOCATIONS",
      "   ROM   = MODIFY/INSPECT INDIVIDUAL PROGRAM ROM LOCATIONS",
      "   RAMH  = DISPLAY DATA RAM IN HEX",
      "   RAMI  = DISPLAY DATA RAM IN INTEGER",
      "   ROMH  = DISPLAY PROGRAM ROM IN HEX",
      "   ROMI  = DISPLAY PROGRAM ROM IN INTEGER"}},
    {"IOH",
     {"I/O HELP COMMANDS ARE:",
      "   LF       = LIST OF THE FILES ASSIGNED TO PORTS",
      "   SI       = SELECT INPUT PORT FILE",
      "   SO       = SELECT OUTPUT PORT FILE",
      "   RSI      = RESET SELECTED INPUT PORT FILE"}},
    {"RH",
     {"MODIFY REGISTERS/FLAGS COMMANDS ARE: ",
      "   ACC     = MODIFY/INSPECT ACCUMULATOR",
      "   AR      = MODIFY/INSPECT AUXILIARY REGISTERS",
      "   ARP     = MODIFY/INSPECT AUXILIARY REGISTER POINTER",
      "   BIO     = MODIFY/INSPECT I/O BRANCH CONTROL",
      "   CC      = MODIFY/INSPECT CLOCK COUNTER",
      "   DP      = MODIFY/INSPECT DATA MEMORY PAGE POINTER",
      "   INTF    = MODIFY/INSPECT INTERRUPT FLAG REGISTER",
      "   INTM    = MODIFY/INSPECT INTERRUPT FLAG MODE REGISTER",
      "   OV      = MODIFY/INSPECT OVERFLOW FLAG REGISTER",
      "   OVM     = MODIFY/INSPECT OVERFLOW MODE REGISTER",
      "   P       = MODIFY/INSPECT P REGISTER",
      "   PC      = MODIFY/INSPECT PROGRAM COUNTER",
      "   SK      = MODIFY/INSPECT STACK",
      "   T       = MODIFY/INSPECT T REGISTER"}},
};

// Builds the expected text with the empty line first, which the table leaves out.
std::string HelpScreen(const HelpCase& help) {
  std::string text = "\n";
  for (std::string_view line : help.lines) (text += line) += '\n';
  return text;
}

TEST(HelpScreens, ShowTheirEntriesExactly) {
  for (const HelpCase& help : kHelpScreens)
    EXPECT_EQ(PlayCommands(std::string(help.command) + "\n").transcript, Prompt(help.command) + HelpScreen(help))
        << help.command;
  // A blank line is the main screen too.
  EXPECT_EQ(PlayCommands("\n").transcript, Prompt("") + HelpScreen(kHelpScreens[0]));
}

TEST(HelpScreens, EveryCommandListedIsACommand) {
  // No entry of a screen may answer INVALID COMMAND; each one's keyword begins its entry.
  for (const HelpCase& help : kHelpScreens) {
    // Starts at 1 to pass over the heading, which names no command.
    for (std::size_t i = 1; i < help.lines.size(); ++i) {
      std::string_view entry = help.lines[i].substr(3);
      // The keyword ends at the first comma, blank or equals sign. The entry for DM,<CR> gives DM,
      // and the one for R,C gives R.
      std::string keyword(entry.substr(0, entry.find_first_of(", =")));
      EXPECT_NE(FindCommand(keyword), nullptr) << keyword;
    }
  }
}

// A command is the first six columns of its line, blanks filling a short line and a short keyword.
TEST(CommandLookup, ComparesTheFirstSixColumnsBlankFilled) {
  // An empty keyword is a real result, found by a blank line, so a line that matches nothing needs
  // a mark of its own.
  struct Case {
    std::string_view line;
    std::string_view keyword;  // "-" for no command
  };
  // RU shows that the start of a keyword is not enough, and RAMHX that a keyword with more behind
  // it is not either. In the line with BDRW the X stands in column seven and is ignored.
  constexpr Case kCases[] = {
      {"R", "R"},         {"R     ", "R"},        {"R     7", "R"},  // the seventh column is not looked at
      {"RUN", "RUN"},     {"RU", "-"},            {"R U", "-"},     {" R", "-"},
      {"", ""},           {"      ", ""},         {"RAMH", "RAMH"}, {"RAMHX", "-"},
      {"BDRW  X", "BDRW"}, {"QUIT", "QUIT"},      {"Q", "Q"},
  };
  for (const Case& c : kCases) {
    const Command* found = FindCommand(c.line);
    if (c.keyword == "-") {
      EXPECT_EQ(found, nullptr) << '"' << c.line << '"';
    } else {
      // Ends the test here when nothing was found, since the next line reads through the pointer.
      ASSERT_NE(found, nullptr) << '"' << c.line << '"';
      EXPECT_EQ(found->keyword, c.keyword) << '"' << c.line << '"';
    }
  }
}

}  // namespace
}  // namespace quarn
