// The bodies of the data, arithmetic and logic instructions, one function per mnemonic. Each returns
// true when the instruction went through to its end, false when it stopped early with the stop code
// set (bad indirect bits, or the SUBC wait). Where an instruction waits after SUBC, the wait test
// stands exactly where the processor made it: some instructions have already formed their address or
// loaded a register by then, and that is visible when the run stops.
//
// Included only by the engine, so that every body inlines into its dispatch.
#pragma once

#include <cstdint>
#include <limits>

#include "core/access.h"
#include "core/arithmetic.h"
#include "core/machine.h"

namespace quarn::instructions {

[[gnu::always_inline]] inline int32_t Field(const Machine& m) { return (m.control.opcode >> 8) & 0xF; }

[[gnu::always_inline]] inline bool SubcWaits(Machine& m) {
  if (m.access.subcWait == 0) [[likely]] return false;
  m.control.stopCode = kStopSubcWait;
  return true;
}

[[gnu::always_inline]] inline int32_t LowHalf(int32_t value) { return value & 0xFFFF; }

[[gnu::always_inline]] inline bool ADD(Machine& m) {
  if (SubcWaits(m)) return false;
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.acc = AddToAccumulator(m, m.regs.acc, ShiftLeft(word, Field(m)));
  return true;
}

[[gnu::always_inline]] inline bool SUB(Machine& m) {
  if (SubcWaits(m)) return false;
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.acc = SubtractFromAccumulator(m, m.regs.acc, ShiftLeft(word, Field(m)));
  return true;
}

[[gnu::always_inline]] inline bool LAC(Machine& m) {
  if (SubcWaits(m)) return false;
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.acc = ShiftLeft(word, Field(m));
  return true;
}

// The register is written as it was before its own indirect update.
[[gnu::always_inline]] inline bool SAR(Machine& m) {
  const int32_t value = m.regs.ar[Field(m) & 1];
  return WriteOperand(m, PageBase(m), value);
}

[[gnu::always_inline]] inline bool LAR(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.ar[Field(m) & 1] = LowHalf(word);
  return true;
}

[[gnu::always_inline]] inline bool SACL(Machine& m) {
  if (SubcWaits(m)) return false;
  return WriteOperand(m, PageBase(m), m.regs.acc);
}

[[gnu::always_inline]] inline bool SACH(Machine& m) {
  if (SubcWaits(m)) return false;
  const int field = Field(m);
  const int shift = field == 8 ? 0 : (field == 9 ? 1 : 4);
  const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(ShiftLeft(m.regs.acc, shift)) >> 16);
  return WriteOperand(m, PageBase(m), value);
}

[[gnu::always_inline]] inline bool ADDH(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (SubcWaits(m)) return false;
  m.regs.acc = AddToAccumulator(m, m.regs.acc, ShiftLeft(word, 16));
  return true;
}

[[gnu::always_inline]] inline bool ADDS(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (SubcWaits(m)) return false;
  m.regs.acc = AddToAccumulator(m, m.regs.acc, LowHalf(word));
  return true;
}

[[gnu::always_inline]] inline bool SUBH(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (SubcWaits(m)) return false;
  m.regs.acc = SubtractFromAccumulator(m, m.regs.acc, ShiftLeft(word, 16));
  return true;
}

[[gnu::always_inline]] inline bool SUBS(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (SubcWaits(m)) return false;
  m.regs.acc = SubtractFromAccumulator(m, m.regs.acc, LowHalf(word));
  return true;
}

// One step of a division. Negative operands are not what the division expects, so they earn a
// warning stop after the instruction; and the next instruction may not use the accumulator at once.
[[gnu::always_inline]] inline bool SUBC(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (word < 0 || m.regs.acc < 0) m.control.stopCode = kStopSubcNegative;
  if (SubcWaits(m)) return false;
  m.access.subcWait = 2;
  const int32_t difference = SubtractFromAccumulator(m, m.regs.acc, ShiftLeft(word, 15));
  if (difference >= 0) {
    m.regs.acc = static_cast<int32_t>((static_cast<uint32_t>(difference) << 1) + 1u);
  } else {
    m.regs.acc = ShiftLeft(m.regs.acc, 1);
  }
  return true;
}

[[gnu::always_inline]] inline bool ZALH(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.acc = ShiftLeft(word, 16);
  return !SubcWaits(m);
}

[[gnu::always_inline]] inline bool ZALS(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.acc = LowHalf(word);
  return !SubcWaits(m);
}

// MAR forms its address (and steps the AR) but touches no memory.
[[gnu::always_inline]] inline bool MAR(Machine& m) {
  int32_t address = 0;
  if (!FormAddress(m, PageBase(m), address)) return false;
  CheckDataAccess(m, address, kAccessRead, m.data[address], true);
  return true;
}

[[gnu::always_inline]] inline bool DMOV(Machine& m) {
  int32_t address = 0;
  int32_t word = 0;
  if (!ReadOperand(m, address, word)) return false;
  MoveToNextAddress(m, address, word);
  return true;
}

[[gnu::always_inline]] inline bool LT(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.t = word;
  return true;
}

[[gnu::always_inline]] inline bool LTA(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.t = word;
  if (SubcWaits(m)) return false;
  m.regs.acc = AddToAccumulator(m, m.regs.acc, m.regs.p);
  return true;
}

[[gnu::always_inline]] inline bool LTD(Machine& m) {
  int32_t address = 0;
  int32_t word = 0;
  if (!ReadOperand(m, address, word)) return false;
  m.regs.t = word;
  if (SubcWaits(m)) return false;
  m.regs.acc = AddToAccumulator(m, m.regs.acc, m.regs.p);
  MoveToNextAddress(m, address, word);
  return true;
}

[[gnu::always_inline]] inline int32_t Product(int32_t t, int32_t factor) { return Wrap32(static_cast<int64_t>(t) * factor); }

// The multiplier cannot represent (-1) * (-1) in its fraction format; it delivers this value and the
// error flag instead.
inline constexpr int32_t kMpy8000Product = static_cast<int32_t>(0xC0000000u);

[[gnu::always_inline]] inline bool MPY(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (m.regs.t == -32768 && word == -32768) {
    RaiseError(m, kErrorMpy8000);
    m.regs.p = kMpy8000Product;
  } else {
    m.regs.p = Product(m.regs.t, word);
  }
  return true;
}

// The constant is 13 bits wide, bit 12 its sign.
[[gnu::always_inline]] inline bool MPYK(Machine& m) {
  int32_t constant = m.control.opcode & 0x1FFF;
  if (constant & 0x1000) constant -= 0x2000;
  m.regs.p = Product(m.regs.t, constant);
  return true;
}

[[gnu::always_inline]] inline bool LDPK(Machine& m) {
  m.regs.dp = m.control.opcode & 1;
  return true;
}

[[gnu::always_inline]] inline bool LDP(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  m.regs.dp = word & 1;
  return true;
}

[[gnu::always_inline]] inline bool LARK(Machine& m) {
  m.regs.ar[Field(m) & 1] = m.control.opcode & 0xFF;
  return true;
}

[[gnu::always_inline]] inline bool XOR(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (SubcWaits(m)) return false;
  m.regs.acc = (m.regs.acc & ~0xFFFF) | LowHalf(m.regs.acc ^ word);
  return true;
}

[[gnu::always_inline]] inline bool AND(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (SubcWaits(m)) return false;
  m.regs.acc = LowHalf(m.regs.acc & word);
  return true;
}

[[gnu::always_inline]] inline bool OR(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  if (SubcWaits(m)) return false;
  m.regs.acc |= LowHalf(word);
  return true;
}

[[gnu::always_inline]] inline bool LST(Machine& m) {
  int32_t word = 0;
  if (!ReadOperand(m, word)) return false;
  UnpackStatus(m, word);
  m.working.nextArp = m.regs.arp;
  return true;
}

// The status is packed before the address is formed, so an indirect ARP change is not in it; direct
// addressing always stores into page 1.
[[gnu::always_inline]] inline bool SST(Machine& m) {
  const int32_t status = PackStatus(m);
  return WriteOperand(m, 128, status);
}

[[gnu::always_inline]] inline bool LACK(Machine& m) {
  m.regs.acc = m.control.opcode & 0xFF;
  return !SubcWaits(m);
}

[[gnu::always_inline]] inline bool DINT(Machine& m) {
  m.control.intm = 1;
  return true;
}

[[gnu::always_inline]] inline bool EINT(Machine& m) {
  m.control.intm = 0;
  return true;
}

[[gnu::always_inline]] inline bool ABS(Machine& m) {
  if (SubcWaits(m)) return false;
  const int32_t acc = m.regs.acc;
  if (acc == std::numeric_limits<int32_t>::min()) {
    if (m.control.ovm & 1) {
      m.regs.acc = std::numeric_limits<int32_t>::max();
    } else {
      RaiseError(m, kErrorAccOverflow);
    }
  } else if (acc < 0) {
    m.regs.acc = -acc;
  }
  return true;
}

[[gnu::always_inline]] inline bool ZAC(Machine& m) {
  m.regs.acc = 0;
  return !SubcWaits(m);
}

[[gnu::always_inline]] inline bool ROVM(Machine& m) {
  m.control.ovm = 0;
  return true;
}

[[gnu::always_inline]] inline bool SOVM(Machine& m) {
  m.control.ovm = 1;
  return true;
}

[[gnu::always_inline]] inline bool PAC(Machine& m) {
  m.regs.acc = m.regs.p;
  return !SubcWaits(m);
}

[[gnu::always_inline]] inline bool APAC(Machine& m) {
  if (SubcWaits(m)) return false;
  m.regs.acc = AddToAccumulator(m, m.regs.acc, m.regs.p);
  return true;
}

[[gnu::always_inline]] inline bool SPAC(Machine& m) {
  if (SubcWaits(m)) return false;
  m.regs.acc = SubtractFromAccumulator(m, m.regs.acc, m.regs.p);
  return true;
}

}  // namespace quarn::instructions
