#include "converters/convert.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{"fix2txt",
                                   "fix2txt [input [output]]\n"
                                   "Fixed-point words to text samples; names not given are asked for.\n"};
  if (auto status = quarn::AnswerStandardOption(program, argc, argv)) return *status;
  quarn::Console console = quarn::StandardConsole();
  return quarn::RunFixedToText(console, std::vector<std::string>(argv + 1, argv + argc));
}
