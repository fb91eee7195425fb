// quarnmac: the two-pass assembler for the QUARN processor.
#include "assembler/assembler.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  quarn::ProgramInfo info{"quarnmac", "quarnmac [source [listing [object]]]\n"
                                      "Names are separated by blanks or commas; a \";\" after a name\n"
                                      "gives it to the remaining files. Missing names are asked for.\n"};
  if (std::optional<int> status = quarn::AnswerStandardOption(info, argc, argv)) return *status;
  quarn::Assembler as;
  as.console = quarn::StandardConsole();
  return quarn::RunAssembler(as, quarn::CommandTail(argc, argv));
}
