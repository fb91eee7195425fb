// The command interpreter of quarnemu: start-up and mode question, the command loop, and the one
// table of commands from which both the dispatch and the help screens come.
#pragma once

#include <span>
#include <string_view>

#include "simulator/emulator.h"

namespace quarn {

// The help screen a command is listed on. MainWithNames: the main screen, and only while debug
// information or symbols are known; without them the command does not exist.
enum class HelpScreen { None, Main, Breakpoint, Memory, Ports, Registers, MainWithNames };

struct Command {
  std::string_view keyword;      // matched exactly against the first six columns of the line
  void (*run)(Emulator& emu);
  HelpScreen screen;
  std::string_view helpEntry;    // the entry's text on that screen, without its indent
  bool takesOperand = false;     // the keyword may be followed by a blank and an operand
};

std::span<const Command> CommandTable();

// The command whose keyword the line's first six characters are, blank-padded (or, for one that
// takes an operand, the line's first word); null when none is.
const Command* FindCommand(std::string_view line);

// One whole session: title, mode question, command loop. Returns the exit status.
int RunSession(Emulator& emu);

// Its three stages. StartSession is false when the input ended before a mode was chosen.
bool StartSession(Emulator& emu);
void CommandLoop(Emulator& emu);
void EndSession(Emulator& emu);

}  // namespace quarn
