#include <memory>

#include "platform/program.h"
#include "simulator/commands.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{"quarnemu",
                                   "quarnemu\n"
                                   "Simulates the QRXQUARN; programs are loaded and run with its commands.\n"};
  if (auto status = quarn::AnswerStandardOption(program, argc, argv)) return *status;
  // The processor's memories make the record too large to be comfortable on the stack.
  auto emu = std::make_unique<quarn::Emulator>();
  emu->console = quarn::StandardConsole();
  return quarn::RunSession(*emu);
}
