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
inline constexpr std::string_view NAME1 = "quarnmac.exe";  // assembler
inline constexpr std::string_view NAME2 = "quarnbnd.exe";  // linker
inline constexpr std::string_view NAME3 = "quarnemu.exe";  // simulator
inline constexpr std::string_view NAME4 = "quarnedt.exe";  // text editor

inline constexpr std::size_t kWorkFileNameLength = 255;

struct ToolsState {
  std::string programDirectory;  // where the kit's programs stand: beside quarndsk
  std::string pathList;          // PATH
  std::string visual, editor;    // $VISUAL and $EDITOR
  std::string NAME;              // the program last typed for the User item
};

// Reads, once, where the programs and the editor are to be found.
void PrepareTools(Desk& desk);

// The work file's name without its extension: the first full stop and up to three characters
// after it are taken out, wherever it stands.
std::string BaseName(std::string_view WFNAME);

// The argument vector that runs `program` with the command tail " " + argument.
std::vector<std::string> ToolCommand(const Desk& desk, std::string_view program,
                                     std::string_view argument);

// Runs `program` with the command tail " " + argument and waits for it; the terminal is lent to
// the child meanwhile. Neither a failed start nor the child's exit status is reported.
void RUNEXE(Desk& desk, std::string_view program, std::string_view argument);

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
