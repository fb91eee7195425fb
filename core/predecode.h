// Program words decoded for the engine's fast handlers: which handler runs a word and the operands
// it takes. Memory-operand instructions have a handler per addressing mode, so that neither the mode
// nor the indirect bits are looked at again when the word runs. Whatever has no fast handler (the
// rare instructions, refused indirect bits, illegal words) runs by the plain cycle.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/access.h"
#include "core/decode.h"
#include "core/machine.h"

namespace quarn {

// In the order of the engine's table of handlers. A memory form's indirect handler follows its
// direct one.
enum Handler : uint8_t {
  kHandleDecode,  // not decoded yet, or the word after the last
  kHandlePlain,
  kHandleADD, kHandleADDIndirect,
  kHandleSUB, kHandleSUBIndirect,
  kHandleLAC, kHandleLACIndirect,
  kHandleADDH, kHandleADDHIndirect,
  kHandleADDS, kHandleADDSIndirect,
  kHandleSUBH, kHandleSUBHIndirect,
  kHandleSUBS, kHandleSUBSIndirect,
  kHandleZALH, kHandleZALHIndirect,
  kHandleZALS, kHandleZALSIndirect,
  kHandleLT, kHandleLTIndirect,
  kHandleLTA, kHandleLTAIndirect,
  kHandleLTD, kHandleLTDIndirect,
  kHandleMPY, kHandleMPYIndirect,
  kHandleLAR, kHandleLARIndirect,
  kHandleLDP, kHandleLDPIndirect,
  kHandleAND, kHandleANDIndirect,
  kHandleOR, kHandleORIndirect,
  kHandleXOR, kHandleXORIndirect,
  kHandleDMOV, kHandleDMOVIndirect,
  kHandleSACL, kHandleSACLIndirect,
  kHandleSACH, kHandleSACHIndirect,
  kHandleSAR, kHandleSARIndirect,
  kHandleMAR, kHandleMARIndirect,
  kHandleLACK,
  kHandleLARK,
  kHandleLDPK,
  kHandleMPYK,
  kHandleZAC,
  kHandlePAC,
  kHandleAPAC,
  kHandleSPAC,
  kHandleABS,
  kHandleNOP,
  kHandleDINT,
  kHandleEINT,
  kHandleROVM,
  kHandleSOVM,
  kHandleB,
  kHandleBANZ,
  kHandleBNZ,
  kHandleBZ,
  kHandleBGZ,
  kHandleBGEZ,
  kHandleBLZ,
  kHandleBLEZ,
  kHandleBIOZ,
  kHandlerCount,
};

// The direct-mode handler of each memory-operand operation that has fast handlers.
constexpr Handler MemoryForm(Operation operation) {
  switch (operation) {
    case Operation::kADD: return kHandleADD;
    case Operation::kSUB: return kHandleSUB;
    case Operation::kLAC: return kHandleLAC;
    case Operation::kADDH: return kHandleADDH;
    case Operation::kADDS: return kHandleADDS;
    case Operation::kSUBH: return kHandleSUBH;
    case Operation::kSUBS: return kHandleSUBS;
    case Operation::kZALH: return kHandleZALH;
    case Operation::kZALS: return kHandleZALS;
    case Operation::kLT: return kHandleLT;
    case Operation::kLTA: return kHandleLTA;
    case Operation::kLTD: return kHandleLTD;
    case Operation::kMPY: return kHandleMPY;
    case Operation::kLAR: return kHandleLAR;
    case Operation::kLDP: return kHandleLDP;
    case Operation::kAND: return kHandleAND;
    case Operation::kOR: return kHandleOR;
    case Operation::kXOR: return kHandleXOR;
    case Operation::kDMOV: return kHandleDMOV;
    case Operation::kSACL: return kHandleSACL;
    case Operation::kSACH: return kHandleSACH;
    case Operation::kSAR: return kHandleSAR;
    case Operation::kMAR: return kHandleMAR;
    default: return kHandlePlain;
  }
}

// The fast handler of an operation without a memory operand.
constexpr Handler OperandFreeForm(Operation operation) {
  switch (operation) {
    case Operation::kLACK: return kHandleLACK;
    case Operation::kLARK: return kHandleLARK;
    case Operation::kLDPK: return kHandleLDPK;
    case Operation::kMPYK: return kHandleMPYK;
    case Operation::kZAC: return kHandleZAC;
    case Operation::kPAC: return kHandlePAC;
    case Operation::kAPAC: return kHandleAPAC;
    case Operation::kSPAC: return kHandleSPAC;
    case Operation::kABS: return kHandleABS;
    case Operation::kNOP: return kHandleNOP;
    case Operation::kDINT: return kHandleDINT;
    case Operation::kEINT: return kHandleEINT;
    case Operation::kROVM: return kHandleROVM;
    case Operation::kSOVM: return kHandleSOVM;
    case Operation::kB: return kHandleB;
    case Operation::kBANZ: return kHandleBANZ;
    case Operation::kBNZ: return kHandleBNZ;
    case Operation::kBZ: return kHandleBZ;
    case Operation::kBGZ: return kHandleBGZ;
    case Operation::kBGEZ: return kHandleBGEZ;
    case Operation::kBLZ: return kHandleBLZ;
    case Operation::kBLEZ: return kHandleBLEZ;
    case Operation::kBIOZ: return kHandleBIOZ;
    default: return kHandlePlain;
  }
}

constexpr DecodedWord DecodeForEngine(int32_t word) {
  DecodedWord decoded;
  const Operation operation = DecodeOperation(word);
  const int32_t field = (word >> 8) & 0xF;
  decoded.handler = OperandFreeForm(operation);
  if (decoded.handler == kHandlePlain) {
    const Handler direct = MemoryForm(operation);
    if (direct == kHandlePlain) return decoded;
    if ((word & 0x80) == 0) {
      decoded.handler = direct;
      decoded.value = static_cast<int16_t>(word & 0x7F);
    } else if (IndirectBitsInvalid(word)) {
      return decoded;  // refused by the plain cycle, in the order its checks come
    } else {
      decoded.handler = static_cast<uint8_t>(direct + 1);
      decoded.step = kIndirectSteps[word & 0xFF];
      decoded.keepArp = (word & 0x08) ? -1 : 0;
      decoded.newArp = (word & 0x08) ? 0 : static_cast<uint8_t>(word & 1);
    }
  }
  switch (operation) {
    case Operation::kADD:
    case Operation::kSUB:
    case Operation::kLAC: decoded.shift = static_cast<uint8_t>(field); break;
    case Operation::kSACH: decoded.shift = field == 8 ? 0 : (field == 9 ? 1 : 4); break;
    case Operation::kLAR:
    case Operation::kSAR: decoded.shift = static_cast<uint8_t>(field & 1); break;
    case Operation::kLARK:
      decoded.shift = static_cast<uint8_t>(field & 1);
      decoded.value = static_cast<int16_t>(word & 0xFF);
      break;
    case Operation::kLACK: decoded.value = static_cast<int16_t>(word & 0xFF); break;
    case Operation::kLDPK: decoded.value = static_cast<int16_t>(word & 1); break;
    case Operation::kMPYK: {
      int32_t constant = word & 0x1FFF;  // 13 bits, bit 12 the sign
      if (constant & 0x1000) constant -= 0x2000;
      decoded.value = static_cast<int16_t>(constant);
      break;
    }
    default: break;
  }
  return decoded;
}

// A record depends on its word and, for a two-word branch, on the word after it.
inline void ForgetDecoded(Machine& m, int32_t address) {
  m.decoded.words[address] = m.program[address];
  m.decoded.records[address].handler = kHandleDecode;
  if (address > 0) m.decoded.records[address - 1].handler = kHandleDecode;
}

// Drops the records of every word that changed since it was decoded. Between two calls usually
// nothing, or one small area, has changed: the memories are compared whole, then block by block.
inline void SynchroniseDecoded(Machine& m) {
  constexpr int kBlock = 64;
  const DecodedProgram& decoded = m.decoded;
  if (std::memcmp(decoded.words.data(), m.program.data(), sizeof m.program) == 0) return;
  for (int block = 0; block < kProgramWords; block += kBlock) {
    if (std::memcmp(&decoded.words[block], &m.program[block], kBlock * sizeof(int16_t)) == 0) continue;
    for (int address = block; address < block + kBlock; ++address) {
      if (decoded.words[address] != m.program[address]) ForgetDecoded(m, address);
    }
  }
}

// Decodes the word at `address` (0 to 4095) into its record. A branch keeps its target. The last
// words go the plain way, which knows what lies beyond the end: the fast handlers never meet it.
inline const DecodedWord& DecodeAt(Machine& m, int32_t address) {
  DecodedWord& record = m.decoded.records[address];
  m.decoded.words[address] = m.program[address];
  record = DecodeForEngine(m.program[address]);
  if (DecodeOperation(m.program[address]) >= Operation::kBANZ) {
    if (address >= kProgramLast - 1) {
      record.handler = kHandlePlain;
    } else {
      record.value = m.program[address + 1];
    }
  } else if (address == kProgramLast) {
    record.handler = kHandlePlain;
  }
  return record;
}

}  // namespace quarn
