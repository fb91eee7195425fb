// Which operation an instruction word is, as the engine decodes it: two tables of 256 built from
// the rows of the instruction set, one by the high byte and one by the low byte of the words 0x7Fxx,
// where the no-operand instructions live.
#pragma once

#include <array>
#include <cstdint>

#include "core/instruction_set.h"

namespace quarn {

namespace decode_detail {

inline constexpr int kNoOperandHighByte = 0x7F;

struct DecodeTables {
  std::array<Operation, 256> byHighByte{};
  std::array<Operation, 256> noOperandByLowByte{};
  bool overlapping = false;  // two rows claim one word: a fault in the table
};

constexpr DecodeTables BuildDecodeTables() {
  DecodeTables tables;
  for (Operation& entry : tables.byHighByte) entry = Operation::kIllegal;
  for (Operation& entry : tables.noOperandByLowByte) entry = Operation::kIllegal;
  const auto claim = [&tables](Operation& entry, Operation operation) {
    if (entry != Operation::kIllegal) tables.overlapping = true;
    entry = operation;
  };
  for (const InstructionForm& form : kInstructionSet) {
    if (!Decodes(form)) continue;
    if (form.mask == 0xFFFF) {
      if ((form.opcode >> 8) != kNoOperandHighByte) tables.overlapping = true;
      claim(tables.noOperandByLowByte[form.opcode & 0xFF], form.operation);
      continue;
    }
    if ((form.mask & 0xFF) != 0) tables.overlapping = true;  // only the no-operand words need the low byte
    for (int high = 0; high < 256; ++high) {
      if (((high << 8) & form.mask) == form.opcode) claim(tables.byHighByte[high], form.operation);
    }
  }
  if (tables.byHighByte[kNoOperandHighByte] != Operation::kIllegal) tables.overlapping = true;
  return tables;
}

inline constexpr DecodeTables kDecodeTables = BuildDecodeTables();
static_assert(!kDecodeTables.overlapping, "every word is at most one form of the instruction set");

}  // namespace decode_detail

// The operation of an instruction word (only its low 16 bits count).
constexpr Operation DecodeOperation(int32_t word) {
  const int high = (word >> 8) & 0xFF;
  return high == decode_detail::kNoOperandHighByte ? decode_detail::kDecodeTables.noOperandByLowByte[word & 0xFF]
                                                   : decode_detail::kDecodeTables.byHighByte[high];
}

// The status display's name of a word.
constexpr std::string_view DisplayName(int32_t word) { return DisplayName(DecodeOperation(word)); }

}  // namespace quarn
