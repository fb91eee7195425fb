// quarndsk: the workbench on the terminal, with the software board in the PC's slot.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"
#include "workbench/desk.h"
#include "workbench/plot_png.h"
#include "workbench/workbench.h"

int main(int argc, char** argv) {
  // The plot of a memory image as a PNG needs neither the terminal nor a display.
  if (argc > 1 && std::string_view(argv[1]) == "--plot")
    return quarn::PlotCommand(std::vector<std::string>(argv + 2, argv + argc));
  quarn::Terminal terminal;
  std::string reason;
  if (!quarn::OpenTerminal(terminal, reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  auto desk = std::make_unique<quarn::Desk>();
  desk->terminal = &terminal;
  quarn::PrepareDesk(*desk);
  const int status = quarn::RunWorkbench(*desk);
  quarn::CloseTerminal(terminal);
  return status;
}
