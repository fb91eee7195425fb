// The Text menu and the User item: the work file's name with its extensions, and the kit's
// programs started as children on it. After each assembly the object file is turned into the
// memory image base + ".dat" (object_image.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct Desk;

// The program names as the workbench has always known them; the ".exe" is dropped when they are
// looked up.
inline constexpr std::string_view kAssemblerProgram = "quarnmac.exe";
inline constexpr std::string_view kLinkerProgram = "quarnbnd.exe";
inline constexpr std::string_view kSimulatorProgram = "quarnemu.exe";
inline constexpr std::string_view kEditorProgram = "quarnedt.exe";

inline constexpr std::size_t kWorkFileNameLength = 255;

// Reads, once, where the programs and the editor are to be found.
void PrepareTools(Desk& desk);

// The work file's name without its extension: the first full stop and up to three characters
// after it are taken out, wherever it stands.
std::string BaseName(std::string_view workFile);

// The argument vector that runs `program` with the command tail " " + argument.
std::vector<std::string> ToolCommand(const Desk& desk, std::string_view program,
                                     std::string_view argument);

// Runs `program` with the command tail " " + argument and waits for it; the terminal is lent to
// the child meanwhile. The child's exit status is not looked at; a failed start is noted for the
// status pane (below).
void RunTool(Desk& desk, std::string_view program, std::string_view argument);

// What the last child left to say (" Cannot start NAME: reason", or what the Compile image found),
// shown in the status pane with the beep when a menu comes back; nothing when it said nothing.
void ShowToolNote(Desk& desk);
inline constexpr std::size_t kStatusNoteLength = 27 * 3 - 1;

// Run each time the Text menu opens: the work file gets ".asm" and is shown in the status pane.
bool TextMenuOpens(Desk& desk);

// The items of the Text menu and the User item of the main menu.
void FileItem(Desk& desk);
void EditingItem(Desk& desk);
void ListingItem(Desk& desk);
void ControlItem(Desk& desk);
void CompileItem(Desk& desk);
void LinkerItem(Desk& desk);
void SimItem(Desk& desk);
void UserItem(Desk& desk);

}  // namespace quarn
