/*
 * Entry point of the text-to-fixed converter: it bundles the program's name and help text and
 * passes them with the command line to ConverterMain, along with RunTextToFixed as the conversion
 * to run.
 */
#include "converters/convert.h"

int main(int argc, char** argv) {
  const quarn::ProgramInfo program{
      "txt2fix",
      "txt2fix [input [output]]\n"
      "Text samples, one per line, to a memory image of 16-bit fixed-point words.\n"
      "Names not given are asked for; they are taken as typed (no default extension).\n"
      "Exit status: 0 converted, 1 a file could not be read or written (said on standard\n"
      "error; no output is left), 2 standard output could not be written.\n"
      "More: the kit's README and the manual page txt2fix(1).\n"};
  return quarn::ConverterMain(program, argc, argv, quarn::RunTextToFixed);
}
