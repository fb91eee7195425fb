// quarndsk: the workbench on the terminal, with the software board in the PC's slot.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/terminal.h"
#include "workbench/desk.h"
#include "workbench/workbench.h"

int main() {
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
