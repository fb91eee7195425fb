// quarnbnd: links object modules under a control file into a load file and a link map.
#include "linker/link.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo info{"quarnbnd", "quarnbnd [control [map [load]]]\n"};
  if (std::optional<int> answered = quarn::AnswerStandardOption(info, argc, argv)) return *answered;
  quarn::Console console = quarn::StandardConsole();
  return quarn::Link(console, quarn::CommandTail(argc, argv));
}
