// The encoding of every instruction class: the operand fields each class reads, their ranges and
// diagnostics, and the object word (with its relocatable field) and listing lines of one
// instruction. Only pass 2 comes here; pass 1 needs no more than the instruction's size.
#include "assembler/assembler.h"

namespace quarn {
namespace {

struct Operands {
  std::uint16_t word = 0;
  bool hasField = false;       // a direct address or a relocatable-capable constant
  Value field;                 // its expression, for the relocation of the record
  std::uint16_t mask = 0;
  Value last;                  // the operand expression evaluated last, for the listing mark
  Value secondWord;            // a branch's address
};

Value Evaluate(Assembler& as, Operands& operands) {
  operands.last = EvaluateExpression(as);
  return operands.last;
}

// The memory operand (mem or ind) of the memory classes; true when it is indirect.
bool ReadMemoryOperand(Assembler& as, Operands& operands) {
  Statement& statement = as.statement;
  if (statement.token.kind == TokenKind::Times) {
    std::uint16_t bits = 0x88;  // indirect, no next pointer yet
    if (statement.character == '+' || statement.character == '-') {
      bits |= statement.character == '+' ? 0x20 : 0x10;
      NextCharacter(as);
    }
    operands.word |= bits;
    NextToken(as);
    return true;
  }
  Value address = Evaluate(as, operands);
  auto signedValue = static_cast<std::int16_t>(address.value);
  if (signedValue < 0 || signedValue > 127) RecordDiagnostic(as, kAddressTruncated);
  operands.word |= static_cast<std::uint16_t>(address.value & 0x7F);
  operands.hasField = true;
  operands.field = address;
  operands.mask = 0x007F;
  return false;
}

bool CannotStartRegister(TokenKind kind) {
  switch (kind) {
    case TokenKind::Separator: case TokenKind::Comma: case TokenKind::RightParen:
    case TokenKind::Location: case TokenKind::At: case TokenKind::Invalid:
      return true;
    default:
      return false;
  }
}

// A next-pointer or auxiliary-register operand: absolute, 0 or 1.
std::uint16_t ReadRegister(Assembler& as, Operands& operands) {
  const Token& token = as.statement.token;
  if (CannotStartRegister(token.kind)) {
    RecordDiagnostic(as, kRegisterRequired);
    while (token.kind != TokenKind::Separator && token.kind != TokenKind::Plus &&
           token.kind != TokenKind::RightParen && token.kind != TokenKind::Comma)
      NextToken(as);
    return 0;
  }
  Value value = Evaluate(as, operands);
  if (value.relocation != Relocation::Absolute || value.value < 0 || value.value > 1) {
    RecordDiagnostic(as, kInvalidRegisterValue);
    return 0;
  }
  return static_cast<std::uint16_t>(value.value);
}

void ReadNextPointer(Assembler& as, Operands& operands) {
  if (as.statement.token.kind != TokenKind::Comma || !ExpectOperand(as)) return;
  operands.word = static_cast<std::uint16_t>((operands.word & ~0x08) | ReadRegister(as, operands));
}

// An absolute constant with a fixed range; 0 after a diagnostic.
std::uint16_t ReadRangedConstant(Assembler& as, Operands& operands, int low, int high) {
  Value value = Evaluate(as, operands);
  if (value.relocation != Relocation::Absolute) {
    RecordDiagnostic(as, kInvalidExpression);
    return 0;
  }
  if (value.value < low || value.value > high) {
    RecordDiagnostic(as, kOutOfBounds);
    return 0;
  }
  return static_cast<std::uint16_t>(value.value);
}

// A constant that may be relocatable: its field and mask go to the record.
void ReadFieldConstant(Assembler& as, Operands& operands, int low, int high, std::uint16_t mask) {
  Value value = Evaluate(as, operands);
  operands.hasField = true;
  operands.field = value;
  operands.mask = mask;
  if (value.value < low || value.value > high) {
    RecordDiagnostic(as, kOutOfBounds);
    return;
  }
  operands.word |= static_cast<std::uint16_t>(value.value & mask);
}

// ---- one reader per operand class ----

// ADDH, AND, LT, MAR, ...: mem, or ind [,p].
void ReadMemory(Assembler& as, const OpcodeEntry&, Operands& operands) {
  if (ReadMemoryOperand(as, operands)) ReadNextPointer(as, operands);
}

// B, BANZ, CALL, ...: the address is the second word, with its own relocation.
void ReadBranch(Assembler& as, const OpcodeEntry&, Operands& operands) {
  operands.secondWord = Evaluate(as, operands);
}

// SACH, SACL: mem [,shift] or ind [,shift [,p]]; only the high-word store may shift.
void ReadStoreShift(Assembler& as, const OpcodeEntry& entry, Operands& operands) {
  bool indirect = ReadMemoryOperand(as, operands);
  if (as.statement.token.kind != TokenKind::Comma || !ExpectOperand(as)) return;
  Value shift = Evaluate(as, operands);
  bool isHigh = entry.opcode == kStoreHighOpcode;
  if (shift.relocation != Relocation::Absolute) {
    RecordDiagnostic(as, kInvalidExpression);
  } else if (shift.value == 0 || (isHigh && (shift.value == 1 || shift.value == 4))) {
    operands.word |= static_cast<std::uint16_t>(shift.value << 8);
  } else {
    RecordDiagnostic(as, kIllegalShiftCount);
  }
  if (indirect) ReadNextPointer(as, operands);
}

// IN, OUT: mem ,port or ind ,port [,p].
void ReadMemoryPort(Assembler& as, const OpcodeEntry&, Operands& operands) {
  bool indirect = ReadMemoryOperand(as, operands);
  if (!ExpectOperand(as)) return;
  operands.word |= static_cast<std::uint16_t>(ReadRangedConstant(as, operands, 0, 7) << 8);
  if (indirect) ReadNextPointer(as, operands);
}

// LAR, SAR: ar ,mem or ar ,ind [,p].
void ReadAuxiliaryMemory(Assembler& as, const OpcodeEntry&, Operands& operands) {
  operands.word |= static_cast<std::uint16_t>(ReadRegister(as, operands) << 8);
  if (!ExpectOperand(as)) return;
  if (ReadMemoryOperand(as, operands)) ReadNextPointer(as, operands);
}

// ADD, LAC, SUB: mem [,shift] or ind [,shift [,p]].
void ReadShiftedMemory(Assembler& as, const OpcodeEntry&, Operands& operands) {
  bool indirect = ReadMemoryOperand(as, operands);
  if (as.statement.token.kind != TokenKind::Comma || !ExpectOperand(as)) return;
  operands.word |= static_cast<std::uint16_t>(ReadRangedConstant(as, operands, 0, 15) << 8);
  if (indirect) ReadNextPointer(as, operands);
}

// LARK: ar ,constant.
void ReadAuxiliaryConstant(Assembler& as, const OpcodeEntry&, Operands& operands) {
  operands.word |= static_cast<std::uint16_t>(ReadRegister(as, operands) << 8);
  if (as.statement.token.kind != TokenKind::Comma) RecordDiagnostic(as, kCommaMissing);
  NextToken(as);
  ReadFieldConstant(as, operands, 0, 255, 0x00FF);
}

// MPYK: a 13-bit signed constant.
void ReadMultiplyConstant(Assembler& as, const OpcodeEntry&, Operands& operands) {
  ReadFieldConstant(as, operands, -4096, 4095, 0x1FFF);
}

// LACK, LDPK: a byte constant; the data page is absolute and 0 or 1.
void ReadLoadConstant(Assembler& as, const OpcodeEntry& entry, Operands& operands) {
  if (entry.opcode == kLoadPageOpcode) {
    operands.word |= ReadRangedConstant(as, operands, 0, 1);
  } else {
    ReadFieldConstant(as, operands, 0, 255, 0x00FF);
  }
}

// LARP: 0 or 1, with bit 7 set, so that the word is that of MAR with an indirect operand.
void ReadRegisterPointer(Assembler& as, const OpcodeEntry&, Operands& operands) {
  operands.word |= static_cast<std::uint16_t>(0x80 | ReadRangedConstant(as, operands, 0, 1));
}

void ReadOperands(Assembler& as, const OpcodeEntry& entry, Operands& operands) {
  switch (entry.operands) {
    case OperandClass::None: return;
    case OperandClass::Memory: ReadMemory(as, entry, operands); return;
    case OperandClass::Branch: ReadBranch(as, entry, operands); return;
    case OperandClass::StoreShift: ReadStoreShift(as, entry, operands); return;
    case OperandClass::MemoryPort: ReadMemoryPort(as, entry, operands); return;
    case OperandClass::AuxiliaryMemory: ReadAuxiliaryMemory(as, entry, operands); return;
    case OperandClass::ShiftedMemory: ReadShiftedMemory(as, entry, operands); return;
    case OperandClass::AuxiliaryConstant: ReadAuxiliaryConstant(as, entry, operands); return;
    case OperandClass::MultiplyConstant: ReadMultiplyConstant(as, entry, operands); return;
    case OperandClass::LoadConstant: ReadLoadConstant(as, entry, operands); return;
    case OperandClass::RegisterPointer: ReadRegisterPointer(as, entry, operands); return;
  }
}

}  // namespace

void AssembleInstruction(Assembler& as, const OpcodeEntry& entry) {
  Statement& statement = as.statement;
  WriteLoadAddressIfDue(as);
  DefineLabel(as);
  NextToken(as);
  if (statement.token.kind != TokenKind::Separator) RecordDiagnostic(as, kBlankMissing);
  Operands operands;
  operands.word = entry.opcode;
  bool branch = entry.operands == OperandClass::Branch;
  if (entry.operands != OperandClass::None) {
    NextToken(as);
    ReadOperands(as, entry, operands);
    if (statement.token.kind != TokenKind::Separator) RecordDiagnostic(as, kTrailingOperands);
  }
  if (operands.hasField) {
    WriteFieldWord(as, operands.word, operands.field, operands.mask);
  } else {
    Value word;
    word.value = operands.word;
    WriteDataWord(as, word);
  }
  if (branch) WriteDataWord(as, operands.secondWord);

  std::uint16_t location = as.location;
  if (as.listing.enabled || statement.diagnosticCount > 0) {
    // The mark is that of the operand read last, whichever field it went to: for a branch both
    // lines show the address's mark.
    Value shown = operands.last;
    shown.value = operands.word;
    ListLine(as, true, ValueForm::LocationWord, location, shown);
    if (branch)
      ListLine(as, false, ValueForm::LocationWord, static_cast<std::uint16_t>(location + 1),
               operands.secondWord);
  }
  statement.selfListed = true;
  as.location = static_cast<std::uint16_t>(location + InstructionSize(entry));
}

}  // namespace quarn
