#include "workbench/tools.h"

#include <cctype>
#include <cstdlib>

#include "platform/child.h"
#include "platform/console.h"
#include "pc/terminal.h"
#include "workbench/desk.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"
#include "workbench/memory_view.h"
#include "workbench/object_image.h"

namespace quarn {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The screen goes while a child has the terminal: the child sees an ordinary, cleared terminal
// with the cursor at its top, and its output stays there until the workbench takes it back.
void LendTerminal(Desk& desk) {
  if (desk.terminal == nullptr) return;
  SuspendTerminal(*desk.terminal);
  Console console = StandardConsole();
  ClearConsole(console);
  std::fflush(console.out);
}

void TakeTerminalBack(Desk& desk) {
  if (desk.terminal != nullptr) ResumeTerminal(*desk.terminal);
}

// A line written while the child's output is still on the terminal, so that the user reads both
// together; without a terminal (in tests) it goes onto the cleared screen.
void TellLine(Desk& desk, std::string_view text) {
  if (desk.terminal == nullptr) {
    WriteLine(desk, text);
    return;
  }
  std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

void PressAnyKey(Desk& desk, std::string_view text) {
  TellLine(desk, text);
  if (desk.terminal != nullptr)
    WaitForTerminalKey();
  else
    ReadKey(desk);
}

// A child that could not be started is told when its menu returns; the name is the program's own,
// without the folder it was looked for in.
bool StartChild(Desk& desk, const std::vector<std::string>& command) {
  const ChildRun run = RunChild(command);
  if (run.started) return true;
  const std::string& path = command.empty() ? std::string() : command.front();
  desk.tools.note = " Cannot start " + path.substr(path.rfind('/') + 1) + ": " + run.reason;
  return false;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The image after an assembly. One that cannot be written is told under the assembler's report,
// as the system says it; what the object itself lacks is told when the menu returns.
void MakeImage(Desk& desk, const std::string& base) {
  const ObjectImage image = WriteObjectImage(base);
  const std::string object = UpperCase(base) + ".MPO";
  switch (image.outcome) {
    case ImageOutcome::kNotWritten: TellLine(desk, IoErrorText(image.error)); return;
    case ImageOutcome::kDamaged:
      desk.tools.note = " Damaged object " + object + ": record " + std::to_string(image.damagedRecord);
      return;
    case ImageOutcome::kNoDataWords: desk.tools.note = " No data words in " + object; return;
    case ImageOutcome::kWritten:
    case ImageOutcome::kNoObject: return;
  }
}

// The frame and the memory view from address 0 come back after every child.
void Redraw(Desk& desk) {
  DrawFrame(desk);
  DrawMemoryView(desk, 0);
}


// Editing, Listing and Control: the editor on the work file with another extension.
void EditWorkFile(Desk& desk, std::string_view extension) {
  desk.workFile = BaseName(desk.workFile) + std::string(extension);
  OpenPane(desk, kWholeScreen);
  RunTool(desk, kEditorProgram, desk.workFile);
  Redraw(desk);
}

// Compile and Linker: a program on three files of the work file, then a pause to read its report.
void BuildWorkFile(Desk& desk, std::string_view program, std::string_view first,
                   std::string_view second, std::string_view third, bool makeImage) {
  const std::string base = BaseName(desk.workFile);
  desk.workFile = base;
  OpenPane(desk, kWholeScreen);
  const std::string tail = base + std::string(first) + " " + base + std::string(second) + " " +
                           base + std::string(third);
  LendTerminal(desk);
  // An assembler that never ran leaves an old object, whose image is no news.
  if (StartChild(desk, ToolCommand(desk, program, tail)) && makeImage) MakeImage(desk, base);
  desk.workFile = base + ".asm";
  PressAnyKey(desk, "Press any key to continue...");
  TakeTerminalBack(desk);
  Redraw(desk);
}

}  // namespace

void PrepareTools(Desk& desk) {
  desk.tools.programDirectory = OwnDirectory();
  desk.tools.pathList = Environment("PATH");
  desk.tools.visual = Environment("VISUAL");
  desk.tools.editor = Environment("EDITOR");
}

std::string BaseName(std::string_view workFile) {
  std::string base(workFile);
  // Looked for in the last component only, so that "./", "../" and folders with dots keep theirs.
  std::size_t slash = base.rfind('/');
  std::size_t stop = base.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (stop != std::string::npos) base.erase(stop, 4);
  return base;
}

std::vector<std::string> ToolCommand(const Desk& desk, std::string_view program,
                                     std::string_view argument) {
  const ToolsState& tools = desk.tools;
  std::vector<std::string> arguments = TailArguments(argument);
  if (program == kEditorProgram)
    return EditorCommand(arguments, tools.programDirectory, tools.pathList, tools.visual,
                         tools.editor);
  std::string name = WithoutExe(program);
  std::vector<std::string> command{
      FindProgram(name, tools.programDirectory, tools.pathList).value_or(name)};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

void RunTool(Desk& desk, std::string_view program, std::string_view argument) {
  LendTerminal(desk);
  StartChild(desk, ToolCommand(desk, program, argument));
  TakeTerminalBack(desk);
}

void ShowToolNote(Desk& desk) {
  if (desk.tools.note.empty()) return;
  OpenPane(desk, kStatusPane);
  // Up to the pane's last cell but one, which would scroll it.
  Write(desk, std::string_view(desk.tools.note).substr(0, kStatusNoteLength));
  desk.tools.note.clear();
  Beep(desk);
}

bool TextMenuOpens(Desk& desk) {
  OpenPane(desk, kStatusPane);
  desk.workFile = BaseName(desk.workFile) + ".asm";
  // A long name may fill row 3 too, but never the pane's last cell, which would scroll it.
  WriteAt(desk, 10, 2, std::string_view(desk.workFile).substr(0, 18 + 26));
  return true;
}

void FileItem(Desk& desk) {
  OpenPane(desk, kStatusPane);
  desk.memoryAddress = 0;
  WriteAt(desk, 1, 1, "  Enter filename    :");
  GoTo(desk.screen, 7, 2);
  desk.workFile = ReadText(desk, ".asm").substr(0, kWorkFileNameLength);
}

void EditingItem(Desk& desk) { EditWorkFile(desk, ".asm"); }
void ListingItem(Desk& desk) { EditWorkFile(desk, ".lst"); }
void ControlItem(Desk& desk) { EditWorkFile(desk, ".ctl"); }

void CompileItem(Desk& desk) {
  BuildWorkFile(desk, kAssemblerProgram, ".asm", ".lst", ".mpo", true);
}
void LinkerItem(Desk& desk) { BuildWorkFile(desk, kLinkerProgram, ".ctl", ".map", ".lod", false); }

void SimItem(Desk& desk) {
  OpenPane(desk, kWholeScreen);
  RunTool(desk, kSimulatorProgram, "");
  Redraw(desk);
}

void UserItem(Desk& desk) {
  OpenPane(desk, kStatusPane);
  WriteAt(desk, 1, 1, "      Enter filename :");
  GoTo(desk.screen, 7, 2);
  desk.tools.userProgram = ReadText(desk, "");
  OpenPane(desk, kWholeScreen);
  LendTerminal(desk);
  if (!desk.tools.userProgram.empty()) StartChild(desk, ToolCommand(desk, desk.tools.userProgram, ""));
  PressAnyKey(desk, "Press any key to continue . . .");
  TakeTerminalBack(desk);
  Redraw(desk);
}

}  // namespace quarn
