/*
 * Gets a converter's two file names, runs the conversion on them and turns the outcome into an
 * exit status. ConverterMain answers the standard options, then calls the given run function with
 * the console and arguments; RunConverter obtains both names before it calls the conversion.
 * Failures are printed where they are found, or carried back in an IoError for RunConverter to
 * print.
 */
#include "converters/dialogue.h"

#include <cstdio>
#include <optional>

#include "converters/convert.h"
#include "platform/files.h"

namespace quarn {
namespace {

constexpr std::string_view kInputPrompt = "Enter input  filename : ";
constexpr std::string_view kOutputPrompt = "Enter output filename : ";

bool AskName(Console& console, int row, std::string_view prompt, std::string_view program,
             std::string& name) {
  MoveTo(console, row, 1);
  WriteText(console, prompt);
  // One character past the console's line tells a name that was cut from one that fits.
  std::optional<std::string> line = ReadLine(console, kConsoleLineLength + 1);
  if (!line || line->empty()) {
    // At end of input no typed newline was echoed, so the prompt's row is ended here before the
    // message.
    if (!line) WriteLine(console, "");
    // A string_view need not end in a null, so its length goes along as the precision.
    std::fprintf(stderr, "%.*s: no file name given\n", static_cast<int>(program.size()),
                 program.data());
    return false;
  }
  if (line->size() > kConsoleLineLength) {
    std::fprintf(stderr, "%.*s: file name too long (at most %zu characters)\n",
                 static_cast<int>(program.size()), program.data(), kConsoleLineLength);
    return false;
  }
  name = *line;
  return true;
}

}  // namespace

bool FinishOutput(OutputFile& output, bool converted, IoError& error) {
  if (converted) return CommitOutput(output, error);
  // The error stays as the conversion set it, so the message names the first cause.
  AbandonOutput(output);
  return false;
}

bool GetConverterNames(Console& console, std::string_view program,
                       const std::vector<std::string>& arguments, ConverterNames& names) {
  if (arguments.size() > 2) {
    std::fprintf(stderr, "usage: %.*s [input [output]]\n", static_cast<int>(program.size()),
                 program.data());
    return false;
  }
  ClearConsole(console);
  if (arguments.empty()) {
    if (!AskName(console, 1, kInputPrompt, program, names.input)) return false;
  } else {
    names.input = arguments[0];
  }
  // With one argument only this prompt appears, still on row 2.
  if (arguments.size() < 2) {
    if (!AskName(console, 2, kOutputPrompt, program, names.output)) return false;
  } else {
    names.output = arguments[1];
  }
  return true;
}

int RunConverter(Console& console, std::string_view program, const std::vector<std::string>& arguments,
                 Conversion convert) {
  ConverterNames names;
  // The dialogue has already printed its reason, so nothing is added here.
  if (!GetConverterNames(console, program, arguments, names)) return 1;
  IoError error;
  if (!convert(names, error)) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 IoErrorText(error).c_str());
    return 1;
  }
  return 0;
}

int ConverterMain(const ProgramInfo& program, int argc, char** argv,
                  int (*run)(Console&, const std::vector<std::string>&)) {
  // Tests whether a status came back, not its value: --help ends here with 0.
  if (auto status = AnswerStandardOption(program, argc, argv)) return FinishProgram(program, *status);
  return FinishProgram(program, RunWithinMemory(program, [&] {
    Console console = StandardConsole();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return run(console, arguments);
  }));
}

}  // namespace quarn
