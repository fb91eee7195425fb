// quarndis: load files and object modules back into QUARN assembler source.
#include <string>
#include <vector>

#include "disassembler/run.h"
#include "platform/program.h"

// Hands the command line to the disassembler and turns its result into the exit status. A standard
// option that AnswerStandardOption answers ends the run before any file is opened. Otherwise the
// arguments, without the program's name, go to RunDisassembler, called inside RunWithinMemory.
// Both ways out pass through FinishProgram, so a new early return should do the same.
int main(int argc, char** argv) {
  const quarn::ProgramInfo info{
      "quarndis",
      "quarndis [--debug-info PROG.QDB] FILE\n"
      "Lists each word of a load file (default extension .LOD) or of an object module's program\n"
      "section as source: label, mnemonic and operands, with the address and the word as comment\n"
      "from column 38. Branch targets get labels; words no instruction assembles to are DATA.\n"
      "The listing assembles back to the same words. --debug-info PROG.QDB (quarnbnd --debug-info)\n"
      "names the words by the program's labels and shows each source line above its words.\n"
      "Exit status: 0 listed, 1 the file could not be read or is no load file or object module,\n"
      "2 a wrong command line, or standard output could not be written.\n"
      "More: the kit's README and the manual page quarndis(1).\n"};
  if (std::optional<int> status = quarn::AnswerStandardOption(info, argc, argv))
    return quarn::FinishProgram(info, *status);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The lambda holds the arguments by reference, which works because they outlive this call.
  return quarn::FinishProgram(info, quarn::RunWithinMemory(info, [&arguments] {
    return quarn::RunDisassembler(arguments, stdout, stderr);
  }));
}
