/*
 * Names the program, supplies its help text and leaves everything else to ConverterMain, which
 * calls RunFixedToText unless a standard option has already settled the run.
 */
#include "converters/convert.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{
      "fix2txt",
      "fix2txt [input [output]]\n"
      "A memory image of 16-bit fixed-point words to text samples, one per line.\n"
      "Names not given are asked for; they are taken as typed (no default extension).\n"
      "Exit status: 0 converted, 1 a file could not be read or written (said on standard\n"
      "error; no output is left), 2 standard output could not be written.\n"
      "More: the kit's README and the manual page fix2txt(1).\n"};
  return quarn::ConverterMain(program, argc, argv, quarn::RunFixedToText);
}
