// The command table, the start of a session with its mode question, the command loop, and the end
// of a session, which closes every file the session wrote.
#include "simulator/commands.h"

#include <array>
#include <cstdio>
#include <string>

#include "simulator/breakpoints.h"
#include "core/machine.h"
#include "simulator/dialogue.h"
#include "simulator/journal.h"
#include "simulator/loader.h"
#include "simulator/memory.h"
#include "simulator/messages.h"
#include "simulator/ports.h"
#include "simulator/registers.h"
#include "simulator/runcontrol.h"
#include "simulator/source_display.h"
#include "simulator/status.h"
#include "simulator/timed_interrupt.h"
#include "simulator/trace.h"

namespace quarn {
namespace {

// Width of the part of a line that is matched against a keyword, and the exact length of
// emu.command after padding. CommandLoop compares emu.command with blank-padded six-character
// literals, so a change here has to be made there too.
constexpr std::size_t kCommandColumns = 6;

// Walks the whole table in order and prints the rows that belong to the screen. Aliases carry
// HelpScreen::None, which no caller passes, so they work as commands but are not listed. The rows
// are fetched through CommandTable() because kCommands is defined further down: it holds pointers
// to the handlers that call this function.
void ShowHelp(Emulator& emu, HelpScreen screen, std::string_view title) {
  Show(emu, "");
  Show(emu, title);
  // HasNames is asked on every display and only for the main screen. CommandLoop applies the same
  // test before running a MainWithNames command, so the listing and what can be run agree.
  bool withNames = screen == HelpScreen::Main && HasNames(emu.source);
  for (const Command& command : CommandTable())
    if (command.screen == screen || (withNames && command.screen == HelpScreen::MainWithNames))
      Show(emu, {"   ", command.helpEntry});
}

// Bound to the empty keyword as well as to DM, so a bare return, or a line whose first six columns
// are blank, shows this screen.
void MainHelpCommand(Emulator& emu) { ShowHelp(emu, HelpScreen::Main, "AVAILABLE COMMANDS ARE:  "); }
void BreakpointHelpCommand(Emulator& emu) {
  ShowHelp(emu, HelpScreen::Breakpoint, "BREAKPOINT COMMANDS ARE:  ");
}
void MemoryHelpCommand(Emulator& emu) {
  ShowHelp(emu, HelpScreen::Memory, "MODIFY AND INSPECT MEMORY COMMANDS ARE:  ");
}
void PortHelpCommand(Emulator& emu) { ShowHelp(emu, HelpScreen::Ports, "I/O HELP COMMANDS ARE:"); }
void RegisterHelpCommand(Emulator& emu) {
  ShowHelp(emu, HelpScreen::Registers, "MODIFY REGISTERS/FLAGS COMMANDS ARE: ");
}

// Kept apart from TitleCommand because StartSession puts its own spacing around the title.
void ShowTitle(Emulator& emu) {
  Show(emu, "                        SIMULATION OF THE QRXQUARN");
  Show(emu, "                        VERSION #   1.6");
}

void TitleCommand(Emulator& emu) {
  Show(emu, "");
  ShowTitle(emu);
}

void StatusCommand(Emulator& emu) { ShowStatus(emu); }

// Only raises a flag. CommandLoop tests it once this handler has returned, and EndSession does the
// closing; the flag also keeps EndSession from showing the end-of-file message.
void QuitCommand(Emulator& emu) { emu.quit = true; }

using enum HelpScreen;

// Rows are in the order of their help screens; a command's aliases follow it unlisted.
constexpr std::array kCommands = std::to_array<Command>({
    {"DM", MainHelpCommand, Main, "DM,<CR>  = DISPLAY MAIN MENU"},
    {"", MainHelpCommand, None, ""},
    {"RH", RegisterHelpCommand, Main, "RH       = MODIFY AND INSPECT REGISTERS/FLAGS HELP"},
    {"BH", BreakpointHelpCommand, Main, "BH       = BREAKPOINT HELP"},
    {"MH", MemoryHelpCommand, Main, "MH       = MODIFY AND INSPECT MEMORY HELP"},
    {"IOH", PortHelpCommand, Main, "IOH      = I/O HELP"},
    {"TR", TraceCommand, Main, "TR       = TOGGLE TRACE MODE (ON OR OFF)"},
    {"DT", DisplayTraceCommand, Main, "DT       = DISPLAY THE TRACE BUFFER"},
    {"STR", SaveTraceCommand, Main, "STR      = SAVE THE TRACE BUFFER"},
    {"EX", ExecuteCommand, Main, "EX       = EXECUTE COMMANDS FROM A GIVEN FILE"},
    {"JF", JournalCommand, Main, "JF       = SELECT JOURNAL FILE"},
    {"L", LoadCommand, Main, "L        = LOAD NEW OBJECT FILE"},
    {"LOAD", LoadCommand, None, ""},
    {"NB", StepsCommand, Main, "NB       = NUMBER OF INSTR TILL BREAK"},
    {"TIC", TimedInterruptCommand, Main, "TIC      = NUMBER OF CLOCK TICS TILL INTERRUPT"},
    {"ZTIC", DisableTimedCommand, Main, "ZTIC     = DIABLES THE TIC COMMAND"},
    {"Z", ZeroClockCommand, Main, "Z        = ZERO CLOCK COUNTER"},
    {"RS", ResetCommand, Main, "RS       = RESET SIMULATOR"},
    {"ST", StatusCommand, Main, "ST       = STATUS OF REGISTERS"},
    {"R", RunCommand, Main, "R,C      = RUN OR CONTINUE SIMULATION"},
    {"RUN", RunCommand, None, ""},
    {"C", RunCommand, None, ""},
    {"SS", SingleStepCommand, Main, "SS       = SINGLE STEP"},
    {"SRC", SourceCommand, MainWithNames, "SRC      = SHOW THE SOURCE AROUND PC (SRC NAME: AROUND A LABEL)", true},
    {"Q", QuitCommand, Main, "Q        = QUIT SIMULATION"},
    {"QUIT", QuitCommand, None, ""},
    {"SW", TitleCommand, None, ""},

    {"BDP", DataPatternBreakCommand, Breakpoint, "BDP      = BREAKPOINT ON DATA PATTERN WHEN R/W FROM/TO DATA   RAM"},
    {"BPP", ProgramPatternBreakCommand, Breakpoint, "BPP      = BREAKPOINT ON DATA PATTERN WHEN READ FROM PROGRAM  ROM"},
    {"BDR", DataReadBreakCommand, Breakpoint, "BDR      = BREAKPOINT ON DATA RAM READ"},
    {"BDRW", DataReadWriteBreakCommand, Breakpoint, "BDRW     = BREAKPOINT ON DATA RAM READ AND WRITE"},
    {"BDW", DataWriteBreakCommand, Breakpoint, "BDW      = BREAKPOINT ON DATA RAM WRITE"},
    {"BER", ErrorBreakCommand, Breakpoint, "BER      = BREAKPOINT ON AN ERROR CONDITION"},
    {"BIAQ", InstructionBreakCommand, Breakpoint, "BIAQ     = BREAKPOINT ON INSTRUCTION ACQUISITION"},
    {"BPR", ProgramReadBreakCommand, Breakpoint, "BPR      = BREAKPOINT ON PROGRAM ROM READ"},
    {"DB", DisplayBreakpointsCommand, Breakpoint, "DB       = DISPLAY ALL BREAKPOINTS"},
    {"RB", RemoveBreakpointCommand, Breakpoint, "RB       = REMOVE A BREAKPOINT"},

    {"RAM", DataMemoryCommand, Memory, "RAM   = MODIFY/INSPECT INDIVIDUAL DATA RAM LOCATIONS"},
    {"ROM", ProgramMemoryCommand, Memory, "ROM   = MODIFY/INSPECT INDIVIDUAL PROGRAM ROM LOCATIONS"},
    {"RAMH", DataHexCommand, Memory, "RAMH  = DISPLAY DATA RAM IN HEX"},
    {"RAMI", DataDecimalCommand, Memory, "RAMI  = DISPLAY DATA RAM IN INTEGER"},
    {"RAMD", DataDecimalCommand, None, ""},
    {"ROMH", ProgramHexCommand, Memory, "ROMH  = DISPLAY PROGRAM ROM IN HEX"},
    {"ROMI", ProgramDecimalCommand, Memory, "ROMI  = DISPLAY PROGRAM ROM IN INTEGER"},
    {"ROMD", ProgramDecimalCommand, None, ""},

    {"LF", ListPortFilesCommand, Ports, "LF       = LIST OF THE FILES ASSIGNED TO PORTS"},
    {"SI", SelectInputCommand, Ports, "SI       = SELECT INPUT PORT FILE"},
    {"SO", SelectOutputCommand, Ports, "SO       = SELECT OUTPUT PORT FILE"},
    {"RSI", ResetInputCommand, Ports, "RSI      = RESET SELECTED INPUT PORT FILE"},

    {"ACC", AccumulatorCommand, Registers, "ACC     = MODIFY/INSPECT ACCUMULATOR"},
    {"AR", AuxiliaryRegisterCommand, Registers, "AR      = MODIFY/INSPECT AUXILIARY REGISTERS"},
    {"ARP", AuxiliaryPointerCommand, Registers, "ARP     = MODIFY/INSPECT AUXILIARY REGISTER POINTER"},
    {"BIO", BranchControlCommand, Registers, "BIO     = MODIFY/INSPECT I/O BRANCH CONTROL"},
    {"CC", ClockCounterCommand, Registers, "CC      = MODIFY/INSPECT CLOCK COUNTER"},
    {"DP", DataPageCommand, Registers, "DP      = MODIFY/INSPECT DATA MEMORY PAGE POINTER"},
    {"INTF", InterruptFlagCommand, Registers, "INTF    = MODIFY/INSPECT INTERRUPT FLAG REGISTER"},
    {"INTM", InterruptModeCommand, Registers, "INTM    = MODIFY/INSPECT INTERRUPT FLAG MODE REGISTER"},
    {"OV", OverflowFlagCommand, Registers, "OV      = MODIFY/INSPECT OVERFLOW FLAG REGISTER"},
    {"OVM", OverflowModeCommand, Registers, "OVM     = MODIFY/INSPECT OVERFLOW MODE REGISTER"},
    {"P", ProductCommand, Registers, "P       = MODIFY/INSPECT P REGISTER"},
    {"PC", ProgramCounterCommand, Registers, "PC      = MODIFY/INSPECT PROGRAM COUNTER"},
    {"SK", StackCommand, Registers, "SK      = MODIFY/INSPECT STACK"},
    {"T", MultiplicandCommand, Registers, "T       = MODIFY/INSPECT T REGISTER"},
});

// Asks until a 0 or a 1 stands in the first column; a blank line counts as 0.
bool ChooseMode(Emulator& emu) {
  // Left in two ways only: a valid first column breaks out to the confirmation below, and the end
  // of the input returns false without touching the mode.
  for (;;) {
    Show(emu, "");
    Show(emu, "   0 - MICROPROCESSOR MODE (ADDR 0-1535, OFF CHIP)");
    Show(emu, "   1 - MICROCOMPUTER  MODE (ADDR 0-1535, ON  CHIP)");
    Show(emu, "");
    Show(emu, "ENTER VALUE TO SELECT MODE OF OPERATION ");
    std::optional<std::string> line = ReadAnswer(emu);
    if (!line) return false;
    // Only the first column decides: "1X" selects the microcomputer mode, while " 1" counts as
    // blank and selects the microprocessor mode. The empty check is needed because front() on an
    // empty string is undefined.
    char digit = line->empty() ? ' ' : line->front();
    if (digit == ' ' || digit == '0' || digit == '1') {
      emu.machine.pins.mode = digit == '1' ? kMicrocomputerMode : kMicroprocessorMode;
      break;
    }
    // After the message the loop starts over, so the full menu is shown again and not just the
    // prompt.
    ShowMessage(emu, SimulatorMessage::ModeNotZeroOrOne);
  }
  Show(emu, "");
  // The confirmation is taken from the mode pin as stored, not from the typed digit, so it reports
  // what the machine will run with.
  Show(emu, emu.machine.pins.mode == kMicrocomputerMode
                ? "YOU ARE IN THE MICROCOMPUTER MODE (ADDR 0-1535,          ON CHIP)"
                : "YOU ARE IN THE MICROPROCESSOR MODE (ADDR 0-1535,         OFF CHIP)");
  return true;
}

}  // namespace

// The span refers to a constexpr array with static storage, so it and pointers to its rows stay
// valid for the whole program.
std::span<const Command> CommandTable() { return kCommands; }

namespace {

// Both sides count as padded with blanks to the six columns. Every line of a command file comes
// through here, so the columns are compared in place rather than in padded copies.
bool SameCommandColumns(std::string_view keyword, std::string_view command) {
  // All six columns are compared even when both texts are shorter, which keeps a keyword from
  // matching as a mere prefix. For "R" against the line "RUN", column 1 compares a blank with 'U'
  // and fails; "RUN   5" still matches "RUN", because column 6 and beyond are not looked at.
  for (std::size_t column = 0; column < kCommandColumns; ++column) {
    const char wanted = column < keyword.size() ? keyword[column] : ' ';
    const char typed = column < command.size() ? command[column] : ' ';
    if (wanted != typed) return false;
  }
  return true;
}

}  // namespace

// The keyword, then the end of the line or a blank before the operand.
bool SameFirstWord(std::string_view keyword, std::string_view line) {
  // "SRC" and "SRC LOOP" match the keyword "SRC", but "SRCX" does not. The size test must come
  // before the index, which is then read only when the line is longer than the keyword.
  return line.starts_with(keyword) && (line.size() == keyword.size() || line[keyword.size()] == ' ');
}

// The first matching row wins. The keywords in the table are all different, so row order affects
// only the help screens; a duplicate keyword added later would never be reached.
const Command* FindCommand(std::string_view line) {
  for (const Command& entry : kCommands)
    if (entry.takesOperand ? SameFirstWord(entry.keyword, line) : SameCommandColumns(entry.keyword, line))
      return &entry;
  return nullptr;
}

bool StartSession(Emulator& emu) {
  // Title first, then a fresh processor, then the one question that fixes the mode for good.
  Show(emu, "");
  Show(emu, "");
  Show(emu, "");
  Show(emu, "");
  ShowTitle(emu);
  Show(emu, "");
  Show(emu, "");
  // Power-up comes before the question, so the mode ChooseMode writes to the pins is applied on
  // top of the fresh state.
  PowerUp(emu.machine);
  return ChooseMode(emu);
}

void CommandLoop(Emulator& emu) {
  while (!emu.quit && !emu.inputEnded) {
    // Cleared for each command, so that an abandoned one leaves no mark on the next.
    emu.commandAbandoned = false;
    Show(emu, "");
    Show(emu, "ENTER COMMAND (HELP=<CR>):  ");
    std::optional<std::string> line = ReadAnswer(emu, kConsoleLineLength, false);
    if (!line) continue;  // the console's end ends the loop; a command file's end asks again
    // Cut, then padded, so the result is always six characters: "ST" becomes "ST" and four blanks.
    // substr accepts a line shorter than six characters.
    emu.command = line->substr(0, kCommandColumns);
    emu.command.resize(kCommandColumns, ' ');
    // The search gets the whole line and not emu.command, because the first-word match has to see
    // a blank or operand beyond the sixth column.
    const Command* command = FindCommand(*line);
    // Without names the command is treated as unknown and falls through to the invalid-command
    // message below.
    if (command != nullptr && command->screen == HelpScreen::MainWithNames && !HasNames(emu.source))
      command = nullptr;
    // A command's operand goes into the journal with it, so that a replay gives it again.
    bool operand = command != nullptr && command->takesOperand;
    // The operand keeps its leading blank: "SRC LOOP" leaves " LOOP", and "SRC" alone leaves an
    // empty string. For other commands it is emptied, so no operand of an earlier command lingers.
    // The match has already proved that the line is at least as long as the keyword, so substr
    // cannot throw.
    emu.commandOperand = operand ? line->substr(command->keyword.size()) : "";
    // Q and QUIT are left out, so replaying a journal does not end the session at that point.
    // Invalid commands are passed on too, in their six-column form. This happens before the
    // command runs, so the command's line precedes whatever running it adds to the journal.
    if (emu.command != "Q     " && emu.command != "QUIT  ")
      CopyToJournal(emu, operand ? std::string_view(*line) : std::string_view(emu.command));
    if (command != nullptr) {
      command->run(emu);
    } else {
      Show(emu, "");
      ShowMessage(emu, SimulatorMessage::InvalidCommand);
    }
  }
}

// RunSession calls this even when the input ended before a mode was chosen, so the closing calls
// must also work when no command has ever run.
void EndSession(Emulator& emu) {
  // The end of the console's input ends the session as a finished command file would: with its
  // message, once, and with everything closed as Q closes it.
  if (emu.inputEnded && !emu.quit) {
    Show(emu, "");
    ShowMessage(emu, SimulatorMessage::CommandFileComplete);
  }
  CloseJournal(emu);
  CloseTraceFile(emu);
  ClosePorts(emu);
  FinishLine(emu);
}

// Status 0 means that the report files were committed, and 2 that this failed; errors within
// single commands do not change it. The commit comes after EndSession, once the journal, trace and
// port files are closed, and is also attempted when StartSession returned false.
int RunSession(Emulator& emu) {
  if (StartSession(emu)) CommandLoop(emu);
  EndSession(emu);
  IoError error;
  if (CommitReportFiles(emu.reports, emu.source, error)) return 0;
  // Written straight to stderr and not through Show, since the session's own output has already
  // been finished. The error is read only on this failing path.
  std::fprintf(stderr, "quarnemu: %s\n", IoErrorText(error).c_str());
  return 2;
}

}  // namespace quarn
