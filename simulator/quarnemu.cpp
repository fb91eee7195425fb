// quarnemu's main: the standard options, then one session on the console.
#include <memory>

#include "platform/program.h"
#include "simulator/commands.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{
      "quarnemu",
      "quarnemu\n"
      "Simulates the QRXQUARN; programs are loaded and run with its commands (HELP at the prompt).\n"
      "Files are named at its prompts: load files .LOD or object modules .MPO with absolute\n"
      "origins, journal, command, trace and port files.\n"
      "Exit status: 0 after Q or the end of input, 2 when standard output could not be written.\n"
      "More: the kit's README and the manual page quarnemu(1).\n"};
  if (auto status = quarn::AnswerStandardOption(program, argc, argv))
    return quarn::FinishProgram(program, *status);
  // The processor's memories make the record too large to be comfortable on the stack.
  return quarn::FinishProgram(program, quarn::RunWithinMemory(program, [] {
    auto emu = std::make_unique<quarn::Emulator>();
    emu->console = quarn::StandardConsole();
    return quarn::RunSession(*emu);
  }));
}
