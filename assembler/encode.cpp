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
};

Value Evaluate(Assembler& as, Operands& operands) {
  operands.last = EvaluateExpression(as);
  return operands.last;
}

// The memory operand of classes 1, 3, 4, 5 and 6; true when it is indirect.
bool ReadMemoryOperand(Assembler& as, Operands& operands) {
  if (as.token.kind == TokenKind::Times) {
    std::uint16_t bits = 0x88;  // indirect, no next pointer yet
    if (as.character == '+' || as.character == '-') {
      bits |= as.character == '+' ? 0x20 : 0x10;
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
  if (CannotStartRegister(as.token.kind)) {
    RecordDiagnostic(as, kRegisterRequired);
    while (as.token.kind != TokenKind::Separator && as.token.kind != TokenKind::Plus &&
           as.token.kind != TokenKind::RightParen && as.token.kind != TokenKind::Comma)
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
  if (as.token.kind != TokenKind::Comma || !ExpectOperand(as)) return;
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

void ReadOperands(Assembler& as, const OpcodeEntry& entry, Operands& operands, Value& address) {
  switch (entry.instructionClass) {
    case 1:
      if (ReadMemoryOperand(as, operands)) ReadNextPointer(as, operands);
      return;
    case 2:
      address = Evaluate(as, operands);
      return;
    case 3: {
      bool indirect = ReadMemoryOperand(as, operands);
      if (as.token.kind != TokenKind::Comma || !ExpectOperand(as)) return;
      Value shift = Evaluate(as, operands);
      bool isHigh = entry.opcode == 0x5800;
      if (shift.relocation != Relocation::Absolute) {
        RecordDiagnostic(as, kInvalidExpression);
      } else if (shift.value == 0 || (isHigh && (shift.value == 1 || shift.value == 4))) {
        operands.word |= static_cast<std::uint16_t>(shift.value << 8);
      } else {
        RecordDiagnostic(as, kIllegalShiftCount);
      }
      if (indirect) ReadNextPointer(as, operands);
      return;
    }
    case 4: {
      bool indirect = ReadMemoryOperand(as, operands);
      if (!ExpectOperand(as)) return;
      operands.word |= static_cast<std::uint16_t>(ReadRangedConstant(as, operands, 0, 7) << 8);
      if (indirect) ReadNextPointer(as, operands);
      return;
    }
    case 5: {
      operands.word |= static_cast<std::uint16_t>(ReadRegister(as, operands) << 8);
      if (!ExpectOperand(as)) return;
      if (ReadMemoryOperand(as, operands)) ReadNextPointer(as, operands);
      return;
    }
    case 6: {
      bool indirect = ReadMemoryOperand(as, operands);
      if (as.token.kind != TokenKind::Comma || !ExpectOperand(as)) return;
      operands.word |= static_cast<std::uint16_t>(ReadRangedConstant(as, operands, 0, 15) << 8);
      if (indirect) ReadNextPointer(as, operands);
      return;
    }
    case 7:
      operands.word |= static_cast<std::uint16_t>(ReadRegister(as, operands) << 8);
      if (as.token.kind != TokenKind::Comma) RecordDiagnostic(as, kCommaMissing);
      NextToken(as);
      ReadFieldConstant(as, operands, 0, 255, 0x00FF);
      return;
    case 8:
      ReadFieldConstant(as, operands, -4096, 4095, 0x1FFF);
      return;
    case 9:
      if (entry.opcode == 0x6E00) {
        operands.word |= ReadRangedConstant(as, operands, 0, 1);
      } else {
        ReadFieldConstant(as, operands, 0, 255, 0x00FF);
      }
      return;
    case 10:
      operands.word |= static_cast<std::uint16_t>(0x80 | ReadRangedConstant(as, operands, 0, 1));
      return;
    default:
      return;
  }
}

}  // namespace

void AssembleInstruction(Assembler& as, const OpcodeEntry& entry) {
  WriteLoadAddressIfDue(as);
  DefineLabel(as);
  NextToken(as);
  if (as.token.kind != TokenKind::Separator) RecordDiagnostic(as, kBlankMissing);
  Operands operands;
  operands.word = entry.opcode;
  Value address;
  if (entry.instructionClass != 0) {
    NextToken(as);
    ReadOperands(as, entry, operands, address);
    if (as.token.kind != TokenKind::Separator) RecordDiagnostic(as, kTrailingOperands);
  }
  if (operands.hasField) {
    WriteFieldWord(as, operands.word, operands.field, operands.mask);
  } else {
    Value word;
    word.value = operands.word;
    WriteDataWord(as, word);
  }
  if (entry.instructionClass == 2) WriteDataWord(as, address);

  std::uint16_t location = as.location;
  if (as.listingOn || as.diagnosticCount > 0) {
    // The mark is that of the operand read last, whichever field it went to: for a branch both
    // lines show the address's mark.
    Value shown = operands.last;
    shown.value = operands.word;
    ListLine(as, true, ValueForm::LocationWord, location, shown);
    if (entry.instructionClass == 2)
      ListLine(as, false, ValueForm::LocationWord, static_cast<std::uint16_t>(location + 1), address);
  }
  as.selfListed = true;
  as.location = static_cast<std::uint16_t>(location + InstructionSize(entry));
}

}  // namespace quarn
