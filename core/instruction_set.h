// The instruction set, written once: for each form of each instruction its mnemonic, its opcode and
// the mask of the bits that make a word that form, the assembler's operand class, the engine's
// operation, the name the status display shows and its effect. The assembler builds its
// opcode table from the rows it assembles, the engine's decode and the display names come from the
// rows it decodes, and the manual page quarn-isa(7) is printed from all of them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarn {

// What the engine does with a word.
enum class Operation : uint8_t {
  kIllegal,
  kADD, kSUB, kLAC,
  kSAR, kLAR,
  kIN, kOUT,
  kSACL, kSACH,
  kADDH, kADDS, kSUBH, kSUBS, kSUBC, kZALH, kZALS, kTBLR,
  kMAR, kDMOV, kLT, kLTD, kLTA, kMPY, kLDPK, kLDP,
  kLARK, kXOR, kAND, kOR, kLST, kSST, kTBLW, kLACK,
  kNOP, kDINT, kEINT, kABS, kZAC, kROVM, kSOVM, kCALA, kRET, kPAC, kAPAC, kSPAC, kPUSH, kPOP,
  kMPYK,
  kBANZ, kBV, kBIOZ, kCALL, kB, kBLZ, kBLEZ, kBGZ, kBGEZ, kBNZ, kBZ,
};

// The operand forms of the instructions, in the order of their class numbers 0 to 10.
enum class OperandClass : uint8_t {
  None,               // ABS, NOP, RET, ...: the rest of the line is comment
  Memory,             // ADDH, LT, MAR, ...: mem, or ind [,p]
  Branch,             // B, CALL, ...: an address in a second word
  StoreShift,         // SACH, SACL: mem [,shift], or ind [,shift [,p]]
  MemoryPort,         // IN, OUT: mem ,port, or ind ,port [,p]
  AuxiliaryMemory,    // LAR, SAR: ar ,mem, or ar ,ind [,p]
  ShiftedMemory,      // ADD, LAC, SUB: mem [,shift], or ind [,shift [,p]]
  AuxiliaryConstant,  // LARK: ar ,constant
  MultiplyConstant,   // MPYK: a 13-bit signed constant
  LoadConstant,       // LACK, LDPK: a byte constant, or the data page
  RegisterPointer,    // LARP: 0 or 1
};

// Who reads a row. SACH's shifts 1 and 4 are words of their own to the decode, but the assembler
// reaches them through the shift operand of SACH; LARP is the assembler's name for a MAR.
enum class Reader : uint8_t { Both, DecodeOnly, AssemblerOnly };

struct InstructionForm {
  std::string_view mnemonic;
  uint16_t opcode;  // all operand fields zero
  uint16_t mask;    // a word is this form when word AND mask equals the opcode
  OperandClass operands;
  Operation operation;
  std::string_view displayName;
  std::string_view effect;  // for the manual page: what the instruction does, in a line
  Reader reader = Reader::Both;
};

// In the order the assembler inserts them into its opcode table, which decides the order of its
// bucket chains; the decode-only forms at the end.
inline constexpr InstructionForm kInstructionSet[] = {
    {"ABS", 0x7F88, 0xFFFF, OperandClass::None, Operation::kABS, "ABS ",
     "ACC = |ACC|; 0x80000000 saturates under OVM, else sets OV"},
    {"APAC", 0x7F8F, 0xFFFF, OperandClass::None, Operation::kAPAC, "APAC",
     "ACC = ACC + P, with overflow"},
    {"CALA", 0x7F8C, 0xFFFF, OperandClass::None, Operation::kCALA, "CALA",
     "push PC + 1; PC = low 12 bits of ACC"},
    {"DINT", 0x7F81, 0xFFFF, OperandClass::None, Operation::kDINT, "DINT",
     "INTM = 1: interrupts disabled"},
    {"EINT", 0x7F82, 0xFFFF, OperandClass::None, Operation::kEINT, "EINT",
     "INTM = 0: interrupts enabled"},
    {"NOP", 0x7F80, 0xFFFF, OperandClass::None, Operation::kNOP, "NOP ",
     "nothing"},
    {"PAC", 0x7F8E, 0xFFFF, OperandClass::None, Operation::kPAC, "PAC ",
     "ACC = P"},
    {"ROVM", 0x7F8A, 0xFFFF, OperandClass::None, Operation::kROVM, "ROVM",
     "OVM = 0: overflow wraps around"},
    {"RET", 0x7F8D, 0xFFFF, OperandClass::None, Operation::kRET, "RET ",
     "PC = the top of the stack, popped"},
    {"SOVM", 0x7F8B, 0xFFFF, OperandClass::None, Operation::kSOVM, "SOVM",
     "OVM = 1: overflow saturates"},
    {"SPAC", 0x7F90, 0xFFFF, OperandClass::None, Operation::kSPAC, "SPAC",
     "ACC = ACC - P, with overflow"},
    {"ZAC", 0x7F89, 0xFFFF, OperandClass::None, Operation::kZAC, "ZAC ",
     "ACC = 0"},
    {"PUSH", 0x7F9C, 0xFFFF, OperandClass::None, Operation::kPUSH, "PUSH",
     "push the low 12 bits of ACC"},
    {"POP", 0x7F9D, 0xFFFF, OperandClass::None, Operation::kPOP, "POP ",
     "ACC = the top of the stack, popped"},
    {"ADDH", 0x6000, 0xFF00, OperandClass::Memory, Operation::kADDH, "ADDH",
     "ACC = ACC + mem * 65536, with overflow"},
    {"ADDS", 0x6100, 0xFF00, OperandClass::Memory, Operation::kADDS, "ADDS",
     "ACC = ACC + mem, not sign-extended, with overflow"},
    {"AND", 0x7900, 0xFF00, OperandClass::Memory, Operation::kAND, "AND ",
     "ACC = low half of ACC AND mem; high half 0"},
    {"DMOV", 0x6900, 0xFF00, OperandClass::Memory, Operation::kDMOV, "DMOV",
     "data word at address + 1 = mem"},
    {"XOR", 0x7800, 0xFF00, OperandClass::Memory, Operation::kXOR, "EXOR",
     "low half of ACC = low half XOR mem"},
    {"LDP", 0x6F00, 0xFF00, OperandClass::Memory, Operation::kLDP, "LDP ",
     "DP = bit 0 of mem"},
    {"LST", 0x7B00, 0xFF00, OperandClass::Memory, Operation::kLST, "LST ",
     "status (ARP, OV, OVM, INTM, DP) = mem"},
    {"LT", 0x6A00, 0xFF00, OperandClass::Memory, Operation::kLT, "LT  ",
     "T = mem"},
    {"LTA", 0x6C00, 0xFF00, OperandClass::Memory, Operation::kLTA, "LTA ",
     "T = mem; ACC = ACC + P, with overflow"},
    {"LTD", 0x6B00, 0xFF00, OperandClass::Memory, Operation::kLTD, "LTD ",
     "T = mem; ACC = ACC + P, with overflow; word at address + 1 = mem"},
    {"MAR", 0x6800, 0xFF00, OperandClass::Memory, Operation::kMAR, "MAR ",
     "only the indirect update of AR and ARP"},
    {"MPY", 0x6D00, 0xFF00, OperandClass::Memory, Operation::kMPY, "MPY ",
     "P = T * mem, signed"},
    {"OR", 0x7A00, 0xFF00, OperandClass::Memory, Operation::kOR, "OR  ",
     "low half of ACC = low half OR mem"},
    {"SST", 0x7C00, 0xFF00, OperandClass::Memory, Operation::kSST, "SST ",
     "mem = status, on data page 1 when direct"},
    {"SUBC", 0x6400, 0xFF00, OperandClass::Memory, Operation::kSUBC, "SUBC",
     "conditional subtract: one step of a division"},
    {"SUBH", 0x6200, 0xFF00, OperandClass::Memory, Operation::kSUBH, "SUBH",
     "ACC = ACC - mem * 65536, with overflow"},
    {"SUBS", 0x6300, 0xFF00, OperandClass::Memory, Operation::kSUBS, "SUBS",
     "ACC = ACC - mem, not sign-extended, with overflow"},
    {"TBLR", 0x6700, 0xFF00, OperandClass::Memory, Operation::kTBLR, "TBLR",
     "mem = program word at the low 12 bits of ACC"},
    {"TBLW", 0x7D00, 0xFF00, OperandClass::Memory, Operation::kTBLW, "TBLW",
     "program word at the low 12 bits of ACC = mem"},
    {"ZALH", 0x6500, 0xFF00, OperandClass::Memory, Operation::kZALH, "ZALH",
     "ACC = mem * 65536"},
    {"ZALS", 0x6600, 0xFF00, OperandClass::Memory, Operation::kZALS, "ZALS",
     "ACC = mem, not sign-extended"},
    {"B", 0xF900, 0xFF00, OperandClass::Branch, Operation::kB, "B   ",
     "PC = address"},
    {"BANZ", 0xF400, 0xFF00, OperandClass::Branch, Operation::kBANZ, "BANZ",
     "if the low 9 bits of AR are not 0, PC = address; AR = AR - 1"},
    {"BGEZ", 0xFD00, 0xFF00, OperandClass::Branch, Operation::kBGEZ, "BGEZ",
     "if ACC >= 0, PC = address"},
    {"BGZ", 0xFC00, 0xFF00, OperandClass::Branch, Operation::kBGZ, "BGZ ",
     "if ACC > 0, PC = address"},
    {"BIOZ", 0xF600, 0xFF00, OperandClass::Branch, Operation::kBIOZ, "BIOZ",
     "if the BIO pin is low, PC = address"},
    {"BLZ", 0xFA00, 0xFF00, OperandClass::Branch, Operation::kBLZ, "BLZ ",
     "if ACC < 0, PC = address"},
    {"BLEZ", 0xFB00, 0xFF00, OperandClass::Branch, Operation::kBLEZ, "BLEZ",
     "if ACC <= 0, PC = address"},
    {"BNZ", 0xFE00, 0xFF00, OperandClass::Branch, Operation::kBNZ, "BNZ ",
     "if ACC is not 0, PC = address"},
    {"BV", 0xF500, 0xFF00, OperandClass::Branch, Operation::kBV, "BV  ",
     "if OV is set, PC = address; OV = 0"},
    {"BZ", 0xFF00, 0xFF00, OperandClass::Branch, Operation::kBZ, "BZ  ",
     "if ACC = 0, PC = address"},
    {"CALL", 0xF800, 0xFF00, OperandClass::Branch, Operation::kCALL, "CALL",
     "push PC + 2; PC = address"},
    {"SACH", 0x5800, 0xFF00, OperandClass::StoreShift, Operation::kSACH, "SACH",
     "mem = high half of ACC shifted left"},
    {"SACL", 0x5000, 0xFF00, OperandClass::StoreShift, Operation::kSACL, "SACL",
     "mem = low half of ACC"},
    {"IN", 0x4000, 0xF800, OperandClass::MemoryPort, Operation::kIN, "IN  ",
     "mem = a word from the port"},
    {"OUT", 0x4800, 0xF800, OperandClass::MemoryPort, Operation::kOUT, "OUT ",
     "the port gets mem"},
    {"LAR", 0x3800, 0xFE00, OperandClass::AuxiliaryMemory, Operation::kLAR, "LAR ",
     "AR = mem"},
    {"SAR", 0x3000, 0xFE00, OperandClass::AuxiliaryMemory, Operation::kSAR, "SAR ",
     "mem = AR"},
    {"ADD", 0x0000, 0xF000, OperandClass::ShiftedMemory, Operation::kADD, "ADD ",
     "ACC = ACC + mem shifted left, with overflow"},
    {"LAC", 0x2000, 0xF000, OperandClass::ShiftedMemory, Operation::kLAC, "LAC ",
     "ACC = mem shifted left"},
    {"SUB", 0x1000, 0xF000, OperandClass::ShiftedMemory, Operation::kSUB, "SUB ",
     "ACC = ACC - mem shifted left, with overflow"},
    {"LARK", 0x7000, 0xFE00, OperandClass::AuxiliaryConstant, Operation::kLARK, "LARK",
     "AR = constant"},
    {"MPYK", 0x8000, 0xE000, OperandClass::MultiplyConstant, Operation::kMPYK, "MPYK",
     "P = T * constant"},
    {"LACK", 0x7E00, 0xFF00, OperandClass::LoadConstant, Operation::kLACK, "LACK",
     "ACC = constant"},
    {"LDPK", 0x6E00, 0xFF00, OperandClass::LoadConstant, Operation::kLDPK, "LDPK",
     "DP = constant"},
    {"LARP", 0x6800, 0xFF00, OperandClass::RegisterPointer, Operation::kMAR, "MAR ",
     "ARP = constant", Reader::AssemblerOnly},
    {"SACH", 0x5900, 0xFF00, OperandClass::StoreShift, Operation::kSACH, "SACH",
     "mem = high half of ACC shifted left", Reader::DecodeOnly},
    {"SACH", 0x5C00, 0xFF00, OperandClass::StoreShift, Operation::kSACH, "SACH",
     "mem = high half of ACC shifted left", Reader::DecodeOnly},
};

inline constexpr bool Decodes(const InstructionForm& form) { return form.reader != Reader::AssemblerOnly; }
inline constexpr bool Assembles(const InstructionForm& form) { return form.reader != Reader::DecodeOnly; }

inline constexpr std::string_view kIllegalDisplayName = "ILGL";

namespace instruction_set_detail {

inline constexpr int kOperations = static_cast<int>(Operation::kBZ) + 1;

constexpr std::array<std::string_view, kOperations> DisplayNames() {
  std::array<std::string_view, kOperations> names{};
  for (std::string_view& name : names) name = kIllegalDisplayName;
  for (const InstructionForm& form : kInstructionSet) {
    if (Decodes(form)) names[static_cast<int>(form.operation)] = form.displayName;
  }
  return names;
}

inline constexpr std::array<std::string_view, kOperations> kDisplayNames = DisplayNames();

}  // namespace instruction_set_detail

// The status display's name of what the engine does with a word.
constexpr std::string_view DisplayName(Operation operation) {
  return instruction_set_detail::kDisplayNames[static_cast<int>(operation)];
}

// The instruction cycles an operation takes, as the engine counts them: one, and one more for the
// port transfers, the two-word branches and the stack instructions, two more for the table
// transfers. Shown to the programmer; the engine adds its cycles where it does the work.
constexpr int Cycles(Operation operation) {
  switch (operation) {
    case Operation::kIN: case Operation::kOUT:
    case Operation::kBANZ: case Operation::kBV: case Operation::kBIOZ: case Operation::kCALL:
    case Operation::kB: case Operation::kBLZ: case Operation::kBLEZ: case Operation::kBGZ:
    case Operation::kBGEZ: case Operation::kBNZ: case Operation::kBZ:
    case Operation::kCALA: case Operation::kRET: case Operation::kPUSH: case Operation::kPOP:
      return 2;
    case Operation::kTBLR: case Operation::kTBLW:
      return 3;
    default:
      return 1;
  }
}

// A two-word branch (CALL and B included), by the operand class of its row; a conditional one may
// go either way.
constexpr bool IsTwoWordBranch(Operation operation) {
  for (const InstructionForm& form : kInstructionSet)
    if (form.operation == operation && Decodes(form)) return form.operands == OperandClass::Branch;
  return false;
}

constexpr bool IsConditionalBranch(Operation operation) {
  return IsTwoWordBranch(operation) && operation != Operation::kB && operation != Operation::kCALL;
}

}  // namespace quarn
