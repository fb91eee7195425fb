// Which operation an instruction word is. The engine dispatches on it and the disassembly names of
// the status display come from it, so both always agree on what a word means.
#pragma once

#include <array>
#include <cstdint>

namespace quarn {

enum class Operation : uint8_t {
  kIllegal,
  // groups 0 to 2: shift in bits 11 to 8
  kADD, kSUB, kLAC,
  // group 3
  kSAR, kLAR,
  // group 4
  kIN, kOUT,
  // group 5
  kSACL, kSACH,
  // group 6
  kADDH, kADDS, kSUBH, kSUBS, kSUBC, kZALH, kZALS, kTBLR,
  kMAR, kDMOV, kLT, kLTD, kLTA, kMPY, kLDPK, kLDP,
  // group 7
  kLARK, kXOR, kAND, kOR, kLST, kSST, kTBLW, kLACK,
  // group 7, field 15: selected by the low byte
  kNOP, kDINT, kEINT, kABS, kZAC, kROVM, kSOVM, kCALA, kRET, kPAC, kAPAC, kSPAC, kPUSH, kPOP,
  // groups 8 and 9
  kMPYK,
  // group F: two-word branches
  kBANZ, kBV, kBIOZ, kCALL, kB, kBLZ, kBLEZ, kBGZ, kBGEZ, kBNZ, kBZ,
  // marks the high byte 0x7F in the first-level table; never returned by DecodeOperation
  kNoOperandGroup,
};

namespace decode_detail {

// The first level of the decode: everything but group 7 field 15 is told apart by the high byte.
constexpr std::array<Operation, 256> OperationsByHighByte() {
  std::array<Operation, 256> table{};
  for (Operation& entry : table) entry = Operation::kIllegal;
  for (int shift = 0; shift < 16; ++shift) {
    table[0x00 + shift] = Operation::kADD;
    table[0x10 + shift] = Operation::kSUB;
    table[0x20 + shift] = Operation::kLAC;
  }
  table[0x30] = Operation::kSAR;  // AR0
  table[0x31] = Operation::kSAR;  // AR1
  table[0x38] = Operation::kLAR;  // AR0
  table[0x39] = Operation::kLAR;  // AR1
  for (int port = 0; port < 8; ++port) {
    table[0x40 + port] = Operation::kIN;
    table[0x48 + port] = Operation::kOUT;
  }
  table[0x50] = Operation::kSACL;
  table[0x58] = Operation::kSACH;  // shift 0
  table[0x59] = Operation::kSACH;  // shift 1
  table[0x5C] = Operation::kSACH;  // shift 4
  table[0x60] = Operation::kADDH;
  table[0x61] = Operation::kADDS;
  table[0x62] = Operation::kSUBH;
  table[0x63] = Operation::kSUBS;
  table[0x64] = Operation::kSUBC;
  table[0x65] = Operation::kZALH;
  table[0x66] = Operation::kZALS;
  table[0x67] = Operation::kTBLR;
  table[0x68] = Operation::kMAR;
  table[0x69] = Operation::kDMOV;
  table[0x6A] = Operation::kLT;
  table[0x6B] = Operation::kLTD;
  table[0x6C] = Operation::kLTA;
  table[0x6D] = Operation::kMPY;
  table[0x6E] = Operation::kLDPK;
  table[0x6F] = Operation::kLDP;
  table[0x70] = Operation::kLARK;  // AR0
  table[0x71] = Operation::kLARK;  // AR1
  table[0x78] = Operation::kXOR;
  table[0x79] = Operation::kAND;
  table[0x7A] = Operation::kOR;
  table[0x7B] = Operation::kLST;
  table[0x7C] = Operation::kSST;
  table[0x7D] = Operation::kTBLW;
  table[0x7E] = Operation::kLACK;
  table[0x7F] = Operation::kNoOperandGroup;
  for (int constant = 0; constant < 0x20; ++constant) table[0x80 + constant] = Operation::kMPYK;
  table[0xF4] = Operation::kBANZ;
  table[0xF5] = Operation::kBV;
  table[0xF6] = Operation::kBIOZ;
  table[0xF8] = Operation::kCALL;
  table[0xF9] = Operation::kB;
  table[0xFA] = Operation::kBLZ;
  table[0xFB] = Operation::kBLEZ;
  table[0xFC] = Operation::kBGZ;
  table[0xFD] = Operation::kBGEZ;
  table[0xFE] = Operation::kBNZ;
  table[0xFF] = Operation::kBZ;
  return table;
}

inline constexpr std::array<Operation, 256> kOperationsByHighByte = OperationsByHighByte();

}  // namespace decode_detail

// The no-operand instructions 0x7F80 to 0x7F9D; every other 0x7Fxx word is illegal.
constexpr Operation NoOperandOperation(int lowByte) {
  switch (lowByte) {
    case 0x80: return Operation::kNOP;
    case 0x81: return Operation::kDINT;
    case 0x82: return Operation::kEINT;
    case 0x88: return Operation::kABS;
    case 0x89: return Operation::kZAC;
    case 0x8A: return Operation::kROVM;
    case 0x8B: return Operation::kSOVM;
    case 0x8C: return Operation::kCALA;
    case 0x8D: return Operation::kRET;
    case 0x8E: return Operation::kPAC;
    case 0x8F: return Operation::kAPAC;
    case 0x90: return Operation::kSPAC;
    case 0x9C: return Operation::kPUSH;
    case 0x9D: return Operation::kPOP;
    default: return Operation::kIllegal;
  }
}

namespace decode_detail {

constexpr std::array<Operation, 256> NoOperandOperationsByLowByte() {
  std::array<Operation, 256> table{};
  for (int lowByte = 0; lowByte < 256; ++lowByte) table[lowByte] = NoOperandOperation(lowByte);
  return table;
}

inline constexpr std::array<Operation, 256> kNoOperandOperationsByLowByte = NoOperandOperationsByLowByte();

}  // namespace decode_detail

// The operation of an instruction word (only its low 16 bits count). Two table look-ups and no
// branch worth the name: the engine decodes every instruction it executes.
constexpr Operation DecodeOperation(int32_t word) {
  const Operation first = decode_detail::kOperationsByHighByte[(word >> 8) & 0xFF];
  return first == Operation::kNoOperandGroup ? decode_detail::kNoOperandOperationsByLowByte[word & 0xFF] : first;
}

inline constexpr int kOperationCount = static_cast<int>(Operation::kNoOperandGroup) + 1;

namespace decode_detail {

constexpr std::array<Operation, 65536> OperationsByWord() {
  std::array<Operation, 65536> table{};
  for (int word = 0; word < 65536; ++word) table[word] = DecodeOperation(word);
  return table;
}

}  // namespace decode_detail

// Every word decoded once, at compile time: the engine then decodes with a single look-up.
inline constexpr std::array<Operation, 65536> kOperationsByWord = decode_detail::OperationsByWord();

}  // namespace quarn
