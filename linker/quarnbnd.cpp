// quarnbnd: links object modules under a control file into a load file and a link map.
#include "linker/link.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo info{
      "quarnbnd",
      "quarnbnd [--diagnostics=gnu] [--depfile[=FILE]] [--debug-info] [--symbols FILE]\n"
      "         [control [map [load]]]\n"
      "Links the object modules a control file names into a load file, and writes a link map.\n"
      "--diagnostics=gnu also writes each map message as FILE:LINE: error: TEXT on stderr.\n"
      "--depfile[=FILE] writes a make rule (default PROG.LOD.d, the load file's name and .d):\n"
      "the load file and map depend on the control file, every object file INCLUDEd and every\n"
      "library read.\n"
      "--debug-info reads each module's NAME.QDB (written by quarnmac --debug-info) and writes\n"
      "PROG.QDB beside the load file, with absolute addresses and every global symbol.\n"
      "--symbols FILE writes one ADDR NAME line per symbol, in address order.\n"
      "Options come before the names.\n"
      "Names are separated by blanks or commas; a \";\" after a name gives it to the remaining\n"
      "files. Names left out are asked for. Default extensions: control file .CTL, map .MAP,\n"
      "load file .LOD; NUL is no file.\n"
      "Exit status: 0 the link completed, 1 errors stopped it (the map says why), 2 abnormal\n"
      "termination or a file that could not be written.\n"
      "More: the kit's README and the manual page quarnbnd(1).\n"};
  if (std::optional<int> answered = quarn::AnswerStandardOption(info, argc, argv))
    return quarn::FinishProgram(info, *answered);
  if (std::optional<int> refused = quarn::RefuseUnusableSourceDate(info)) return *refused;
  return quarn::FinishProgram(info, quarn::RunWithinMemory(info, [&] {
    quarn::Console console = quarn::StandardConsole();
    // An option's value stands among the options: it is taken off first, or the options after it
    // would seem to belong to the command tail.
    quarn::LinkDebug debug;
    if (std::optional<std::string> symbols = quarn::TakeLeadingOptionValue(argc, argv, "--symbols")) {
      if (symbols->empty()) {
        std::fprintf(stderr, "quarnbnd: --symbols needs a file name\n");
        return 2;
      }
      debug.symbolsFile = *symbols;
    }
    std::FILE* editorDiagnostics = quarn::TakeEditorDiagnosticsOption(argc, argv) ? stderr : nullptr;
    quarn::DepfileRequest depfile;
    std::string problem;
    if (!quarn::TakeDepfileOption(argc, argv, depfile, problem)) {
      std::fprintf(stderr, "quarnbnd: %s\n", problem.c_str());
      return 2;
    }
    debug.on = quarn::TakeLeadingOption(argc, argv, "--debug-info");
    return quarn::Link(console, quarn::CommandTail(argc, argv), editorDiagnostics, depfile, debug);
  }));
}
