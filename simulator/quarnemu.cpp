// quarnemu's main: the standard options, then one session on the console.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/program.h"
#include "simulator/commands.h"
#include "simulator/source_display.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{
      "quarnemu",
      "quarnemu [--debug-info PROG.QDB] [--profile FILE] [--coverage FILE]\n"
      "Simulates the QRXQUARN; programs are loaded and run with its commands (HELP at the prompt).\n"
      "--debug-info PROG.QDB (from quarnbnd --debug-info): every stop also shows the label and\n"
      "source line, SRC shows the source, =NAME answers an address question, DT names lines.\n"
      "--profile FILE writes, when the session ends, the cycles and instructions run per address\n"
      "and source line, and the calls, in the callgrind format (callgrind_annotate, KCachegrind).\n"
      "--coverage FILE writes, when the session ends, the lines, functions and branches run, as\n"
      "an lcov tracefile (lcov, genhtml). Both take source lines from --debug-info.\n"
      "Files are named at its prompts: load files .LOD or object modules .MPO with absolute\n"
      "origins, journal, command, trace and port files.\n"
      "Exit status: 0 after Q or the end of input, 2 when standard output or a report file could\n"
      "not be written.\n"
      "More: the kit's README and the manual page quarnemu(1).\n"};
  if (auto status = quarn::AnswerStandardOption(program, argc, argv))
    return quarn::FinishProgram(program, *status);
  // The processor's memories make the record too large to be comfortable on the stack.
  return quarn::FinishProgram(program, quarn::RunWithinMemory(program, [&] {
    auto emu = std::make_unique<quarn::Emulator>();
    emu->console = quarn::StandardConsole();
    // Every option takes a value, which stands among the options: passes until none is left, so
    // that each is found whatever the order.
    std::string debugInfo;
    const std::pair<const char*, std::string*> kOptions[] = {{"--debug-info", &debugInfo},
                                                             {"--profile", &emu->reports.profile.name},
                                                             {"--coverage", &emu->reports.coverage.name}};
    for (bool taken = true; taken;) {
      taken = false;
      for (auto [option, value] : kOptions) {
        std::optional<std::string> name = quarn::TakeLeadingOptionValue(argc, argv, option);
        if (!name) continue;
        if (name->empty()) {
          std::fprintf(stderr, "quarnemu: %s names no file\n", option);
          return 2;
        }
        *value = *name;
        taken = true;
      }
    }
    // Coverage is of source lines: without them there would be nothing to cover.
    if (!emu->reports.coverage.name.empty() && debugInfo.empty()) {
      std::fprintf(stderr, "quarnemu: --coverage needs --debug-info\n");
      return 2;
    }
    quarn::IoError error;
    if ((!emu->reports.profile.name.empty() || !emu->reports.coverage.name.empty()) &&
        !quarn::CreateReportFiles(emu->reports, error)) {
      std::fprintf(stderr, "quarnemu: %s\n", quarn::IoErrorText(error).c_str());
      return 2;
    }
    if (!debugInfo.empty()) quarn::OpenDebugInfo(*emu, debugInfo);
    return quarn::RunSession(*emu);
  }));
}
