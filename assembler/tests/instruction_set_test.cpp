// The three readers of the instruction set agree on every word: the engine's decode, the status
// display's name, and the assembler's opcode table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "assembler/assembler.h"
#include "core/decode.h"
#include "core/instruction_set.h"

namespace quarn {
namespace {

// The operand field that the assembler fills from an operand for a form the decode tells apart.
uint16_t FieldTheAssemblerFills(OperandClass operands) { return operands == OperandClass::StoreShift ? 0x0700 : 0; }

// The display shows the mnemonic, but for the exclusive or; LARP is a MAR.
std::string ExpectedDisplayName(std::string_view mnemonic) {
  if (mnemonic == "XOR") return "EXOR";
  if (mnemonic == "LARP") return "MAR ";
  std::string name(mnemonic);
  name.resize(4, ' ');
  return name;
}

TEST(InstructionSet, DecodeDisplayAndAssemblerAgreeOnEveryWord) {
  OpcodeTable table;
  RebuildOpcodeTable(table);
  for (int32_t word = 0; word < 0x10000; ++word) {
    SCOPED_TRACE(word);
    const InstructionForm* found = nullptr;
    int forms = 0;
    for (const InstructionForm& form : kInstructionSet) {
      if (Decodes(form) && (word & form.mask) == form.opcode) {
        found = &form;
        ++forms;
      }
    }
    ASSERT_LE(forms, 1);
    if (found == nullptr) {
      EXPECT_EQ(DecodeOperation(word), Operation::kIllegal);
      EXPECT_EQ(DisplayName(word), "ILGL");
      continue;
    }
    EXPECT_EQ(DecodeOperation(word), found->operation);
    EXPECT_EQ(DisplayName(word), found->displayName);
    EXPECT_EQ(found->displayName, ExpectedDisplayName(found->mnemonic));
    const OpcodeEntry* entry = LookUpOpcode(table, MakeName(found->mnemonic));
    ASSERT_NE(entry, nullptr) << found->mnemonic;
    EXPECT_FALSE(entry->isDirective);
    EXPECT_EQ(entry->operands, found->operands);
    EXPECT_EQ(entry->opcode, found->opcode & ~FieldTheAssemblerFills(found->operands));
  }
}

// Every instruction the assembler knows has a word the engine executes as that instruction.
TEST(InstructionSet, EveryAssembledOpcodeIsAnInstruction) {
  OpcodeTable table;
  RebuildOpcodeTable(table);
  int instructions = 0;
  for (const OpcodeEntry& entry : table.entries) {
    if (entry.isDirective) continue;
    ++instructions;
    std::string mnemonic(entry.name.begin(), entry.name.end());
    mnemonic.erase(mnemonic.find_last_not_of(' ') + 1);
    const Operation operation = DecodeOperation(entry.opcode);
    EXPECT_NE(operation, Operation::kIllegal) << mnemonic;
    EXPECT_EQ(DisplayName(operation), ExpectedDisplayName(mnemonic)) << mnemonic;
  }
  EXPECT_EQ(instructions, 60);  // the mnemonics of the assembler's instruction table
}

}  // namespace
}  // namespace quarn
