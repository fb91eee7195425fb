// quarnmac: the two-pass assembler for the QUARN processor.
#include "assembler/assembler.h"
#include "platform/depfile.h"
#include "platform/program.h"

// The standard options and the source date check are answered first, and either can end the run
// before an assembler exists. The work itself runs in a lambda under RunWithinMemory, whose result
// passes through FinishProgram to become the exit status.
int main(int argc, char** argv) {
  const quarn::ProgramInfo info{
      "quarnmac",
      "quarnmac [--diagnostics=gnu] [--debug-info] [--depfile[=FILE]] [source [listing [object]]]\n"
      "Assembles a QUARN source into a listing and one object module per source module.\n"
      "Options come before the names:\n"
      "--diagnostics=gnu also writes each diagnostic as FILE:LINE: error: TEXT on stderr.\n"
      "--debug-info also writes NAME.QDB beside the object: each word's source file and line,\n"
      "and every symbol (quarn(5)).\n"
      "--depfile[=FILE] writes a make rule (default NAME.d beside the object): the object and\n"
      "listing depend on the source, every COPY file and every macro-library file read.\n"
      "Names are separated by blanks or commas; a \";\" after a name gives it to the remaining\n"
      "files. Names left out are asked for. Default extensions: source .ASM, listing .LST,\n"
      "object .MPO; NUL is no file.\n"
      "Exit status: 0 no errors (warnings allowed), 1 errors in the source, 2 the run could not\n"
      "be done (a file could not be opened or written, a fatal condition).\n"
      "More: the kit's README and the manual page quarnmac(1).\n"};
  if (std::optional<int> status = quarn::AnswerStandardOption(info, argc, argv))
    return quarn::FinishProgram(info, *status);
  if (std::optional<int> refused = quarn::RefuseUnusableSourceDate(info)) return *refused;
  return quarn::FinishProgram(info, quarn::RunWithinMemory(info, [&] {
    quarn::Assembler as;
    as.console = quarn::StandardConsole();
    // The options are taken from argc and argv before CommandTail turns the arguments into the
    // command for RunAssembler.
    if (quarn::TakeEditorDiagnosticsOption(argc, argv)) as.editorDiagnostics = stderr;
    as.debug.on = quarn::TakeLeadingOption(argc, argv, "--debug-info");
    quarn::DepfileRequest depfile;
    std::string problem;
    // A bad dependency option ends the run with status 2 before any source is read.
    if (!quarn::TakeDepfileOption(argc, argv, depfile, problem)) {
      std::fprintf(stderr, "quarnmac: %s\n", problem.c_str());
      return 2;
    }
    const int status = quarn::RunAssembler(as, quarn::CommandTail(argc, argv));
    quarn::IoError error;
    // Status 0 or 1 still writes the make rule, so a source with errors keeps its dependencies;
    // status 2 skips it. The rule needs the names and files that RunAssembler has collected in the
    // assembler, so it comes last, and a failure to write it replaces the status with 2.
    if (status > 1 || quarn::WriteDepfile(depfile, {as.objectName, as.listingName}, as.filesRead, error)) return status;
    std::fprintf(stderr, "quarnmac: %s\n", quarn::IoErrorText(error).c_str());
    return 2;
  }));
}
