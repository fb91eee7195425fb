// Recording and replaying a session: the journal (JF), into which every command and answer typed is
// copied, and command files (EX), from which the command loop and every question read their lines
// instead of the console, so that a journal replays the session that wrote it.
#pragma once

#include <string_view>

#include "simulator/emulator.h"

namespace quarn {

void JournalCommand(Emulator& emu);  // JF
void ExecuteCommand(Emulator& emu);  // EX

// Closes the journal and the command file at the end of the session; the journal takes its name.
void CloseJournal(Emulator& emu);

// Gives a file written beside its name its place, and says so in one line when that fails.
void CommitRecord(Emulator& emu, OutputFile& file, std::string_view what);
// That line: "* * * WHAT NOT WRITTEN: NAME: REASON * * *".
void ReportNotWritten(Emulator& emu, std::string_view what, const IoError& error);

}  // namespace quarn
