// quarndsk: the workbench on the terminal, with the software board in the PC's slot.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/program.h"
#include "pc/terminal.h"
#include "workbench/desk.h"
#include "workbench/plot_png.h"
#include "workbench/workbench.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{
      "quarndsk",
      "quarndsk\n"
      "The full-screen workbench: the editor, assembler, linker and simulator on a work file, and\n"
      "the memory of the processor board (here a software model) shown, edited, loaded, saved, run,\n"
      "plotted and debugged. Needs a terminal of at least 80 columns and 24 rows that can place\n"
      "its cursor; works in the current directory. F1 is Help, F10 the main menu, Ctrl-L redraws.\n"
      "quarndsk --plot IMAGE.DAT [--from ADDR] --png OUT.PNG: a memory image's plot as a picture\n"
      "(the options in any order).\n"
      "Exit status: 0 after Quit; 1 without a terminal, or on one too small or unable to place its\n"
      "cursor (said on standard error); 2 for arguments it cannot use.\n"
      "More: the kit's README and the manual page quarndsk(1).\n"};
  // Has to come before the argument count is looked at: PlotCommand would refuse a standard option
  // as an unexpected argument.
  if (const auto status = quarn::AnswerStandardOption(program, argc, argv)) return *status;
  return quarn::RunWithinMemory(program, [&] {
    // The workbench itself takes no arguments: any are the plot's, whose PNG needs neither the
    // terminal nor a display.
    if (argc > 1) return quarn::PlotCommand(std::vector<std::string>(argv + 1, argv + argc));
    // Declared before the desk, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the terminal outlives the desk.
    quarn::Terminal terminal;
    std::string reason;
    if (!quarn::OpenTerminal(terminal, reason)) {
      std::fprintf(stderr, "%s\n", reason.c_str());
      return 1;
    }
    auto desk = std::make_unique<quarn::Desk>();
    // The terminal is put in place first because PrepareDesk and RunWorkbench are handed nothing
    // but the desk.
    desk->terminal = &terminal;
    quarn::PrepareDesk(*desk);
    // The status is held in a variable so that the terminal can be closed between the end of the
    // workbench and the return; a failed OpenTerminal has already returned 1 and does not reach
    // this close.
    const int status = quarn::RunWorkbench(*desk);
    quarn::CloseTerminal(terminal);
    return status;
  });
}
