// Words back to source: hand-worked cases per operand class, then every one of the 65,536 words
// assembled back by the kit's own assembler, which must give the word it came from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assembler/tests/harness.h"
#include "disassembler/disassemble.h"

namespace quarn {
namespace {

std::string Source(uint16_t word) {
  std::optional<InstructionText> text = DisassembleWord(word);
  if (!text) return "DATA";
  return std::string(text->mnemonic) + (text->operands.empty() ? "" : " " + text->operands);
}

TEST(DisassembleWord, OneCasePerOperandForm) {
  const struct {
    uint16_t word;
    const char* source;
  } kCases[] = {
      {0x7F88, "ABS"},          {0x7F8D, "RET"},            {0x7F83, "DATA"},  // no such instruction
      {0x6002, "ADDH >02"},     {0x6AA8, "LT *+"},          {0x6D98, "MPY *-"},
      {0x6088, "ADDH *"},       {0x6A91, "LT *-,AR1"},      {0x6AB8, "DATA"},  // *+ and *- at once
      {0x6AC8, "DATA"},         {0x6A89, "DATA"},           // bit 6; a pointer bit without its flag
      {0x6881, "LARP AR1"},     {0x6880, "LARP AR0"},       {0x6888, "MAR *"},  {0x68A1, "MAR *+,AR1"},
      {0xF900, "B"},            {0xF400, "BANZ"},           {0xF901, "DATA"},  // low byte never written
      {0x5C88, "SACH *,4"},     {0x5910, "SACH >10,1"},     {0x5011, "SACL >11"},
      {0x5AA0, "DATA"},         // SACH shift 2 does not exist
      {0x4200, "IN >00,PA2"},   {0x4FA0, "OUT *+,PA7,AR0"}, {0x4F88, "OUT *,PA7"},
      {0x3990, "LAR AR1,*-,AR0"}, {0x310A, "SAR AR1,>0A"},
      {0x2005, "LAC >05"},      {0x2305, "LAC >05,3"},      {0x23A1, "LAC *+,3,AR1"},
      {0x20A1, "LAC *+,0,AR1"}, {0x0F7F, "ADD >7F,15"},     {0x1098, "SUB *-"},
      {0x71FF, "LARK AR1,>FF"}, {0x7000, "LARK AR0,>00"},
      {0x9FFF, "MPYK -1"},      {0x8FFF, "MPYK 4095"},      {0x9000, "MPYK -4096"},
      {0x7EFF, "LACK >FF"},     {0x6E01, "LDPK 1"},         {0x6E02, "DATA"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Source(c.word), c.source) << std::hex << c.word;
}

// Each module of the source holds 4096 words, one statement each, a branch with the target >1234.
TEST(DisassembleWord, EveryWordAssemblesBackToItself) {
  for (int first = 0; first < 0x10000; first += 0x1000) {
    SCOPED_TRACE(first);
    std::string source = "       AORG 0\n";
    std::vector<std::string> expected;
    for (int word = first; word < first + 0x1000; ++word) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "B%04X", word);
      expected.push_back(hex);
      std::optional<InstructionText> text = DisassembleWord(static_cast<uint16_t>(word));
      if (!text) {
        source += std::string("       DATA >") + (hex + 1) + "\n";
        continue;
      }
      source += "       " + std::string(text->mnemonic) + " " + (text->branch ? ">1234" : text->operands) + "\n";
      if (text->branch) expected.push_back("B1234");
    }
    source += "       END\n";
    testing::Assembly assembly = testing::Assemble(source);
    ASSERT_EQ(assembly.status, 0) << assembly.console;
    std::vector<std::string> items = testing::CodeItems(assembly.object);
    EXPECT_EQ(items, expected);
  }
}

}  // namespace
}  // namespace quarn
