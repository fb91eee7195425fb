#include "converters/convert.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{"txt2fix",
                                   "txt2fix [input [output]]\n"
                                   "Text samples to fixed-point words; names not given are asked for.\n"};
  if (auto status = quarn::AnswerStandardOption(program, argc, argv)) return *status;
  quarn::Console console = quarn::StandardConsole();
  return quarn::RunTextToFixed(console, std::vector<std::string>(argv + 1, argv + argc));
}
