// Operand addressing and the three checks every memory access goes through: the data-access check,
// the program-access check of the table transfers and the fetch check at the end of an instruction.
// The limits are tested inline; the breakpoint table is walked only when it holds an entry, which
// keeps the common case to a compare or two.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/arithmetic.h"
#include "core/engine.h"
#include "core/machine.h"

namespace quarn {

// A check that stops the run records its code three ways: in the stop code, in the stop flag, and as
// the pending stop that the end of the instruction acts on.
[[gnu::always_inline]] inline void NoteCheckStop(Machine& m, int32_t code) {
  m.control.stopCode = code;
  m.access.stopFlag = 1;
  m.working.pendingStop = code;
}

inline int BreakpointsInUse(const Machine& m) {
  const int32_t count = m.breaks.count;
  return count < 0 ? 0 : (count > kBreakpointLimit ? kBreakpointLimit : count);
}

inline bool DirectionCovers(int32_t direction, int32_t kind) {
  const int32_t wanted = kind == kAccessWrite ? kDirectionWrite : kDirectionRead;
  return direction >= kDirectionRead && direction <= kDirectionReadWrite && (direction & wanted) != 0;
}

inline bool PatternMatches(const Breakpoint& entry, int32_t word) { return (word & entry.b) == (entry.a & entry.b); }

inline bool RangeCovers(const Breakpoint& entry, int32_t address) { return entry.a <= address && address <= entry.b; }

// The first data entry in table order that the access meets: the lowest of the range entries
// covering the address and the pattern entries matching both bytes of the word.
[[gnu::always_inline]] inline void MatchDataBreakpoint(Machine& m, int32_t address, int32_t kind, int32_t value) {
  const BreakpointIndex& index = m.breaks.index;
  const uint32_t ranges =
      kind == kAccessWrite ? index.dataWriteEntries[address & 0xFF] : index.dataReadEntries[address & 0xFF];
  const uint32_t entries =
      ranges | (index.patternsByHighByte[(value >> 8) & 0xFF] & index.patternsByLowByte[value & 0xFF]);
  if (entries != 0) NoteCheckStop(m, kStopDataBreakpoint + std::countr_zero(entries) + 1);
}

[[gnu::noinline]] inline void MatchProgramBreakpoint(Machine& m, int32_t address, int32_t word) {
  const int count = BreakpointsInUse(m);
  for (int index = 0; index < count; ++index) {
    const Breakpoint& entry = m.breaks.entries[index];
    const bool matches = (entry.type == kBreakProgramPattern && PatternMatches(entry, word)) ||
                         (entry.type == kBreakProgramRange && RangeCovers(entry, address));
    if (matches) {
      NoteCheckStop(m, kStopProgramBreakpoint + index + 1);
      return;
    }
  }
}

// Sets the stop code and the stop flag but no pending stop: the end of instruction acts on the flag.
[[gnu::always_inline]] inline int32_t StopFetch(Machine& m, int32_t code) {
  m.control.stopCode = code;
  m.access.stopFlag = 1;
  return code;
}

// The data-access check. MAR forms an address without touching memory, so it alone may name any of
// the 256 words without stopping; breakpoints still see it as a read. The access record is written
// only when the check has something to examine: on the common path it would cost three stores per
// instruction, and nobody reads it there.
[[gnu::always_inline]] inline void CheckDataAccess(Machine& m, int32_t address, int32_t kind, int32_t value,
                                                   bool isMar = false) {
  if (address > m.working.uncheckedDataLast) [[unlikely]] {
    m.access.address = address;
    m.access.kind = kind;
    m.access.value = value;
    if (address > kDataRamLast && !isMar) {
      NoteCheckStop(m, kStopDataAbove143);
      return;
    }
    if (m.breaks.count > 0) MatchDataBreakpoint(m, address, kind, value);
  }
}

// Derives the index from the table; the engine calls it at the start of every watched run. Entries
// are marked from the last to the first, so that each instruction address ends up with the first
// that covers it.
inline void IndexBreakpoints(Machine& m) {
  BreakpointIndex& index = m.breaks.index;
  index = BreakpointIndex{};
  const auto clampedRange = [](int32_t first, int32_t last, int32_t size, int32_t& from, int32_t& to) {
    from = first < 0 ? 0 : first;
    to = last < size - 1 ? last : size - 1;
  };
  const auto include = [&](auto& sets, int32_t first, int32_t last, uint32_t bit) {
    int32_t from = 0;
    int32_t to = 0;
    clampedRange(first, last, static_cast<int32_t>(sets.size()), from, to);
    for (int32_t address = from; address <= to; ++address) sets[address] |= bit;
  };
  // A data word is sign-extended, so bits 31 to 16 of the compare all equal its bit 15, which is bit 7
  // of the high byte.
  const auto addPattern = [&](const Breakpoint& entry, uint32_t bit) {
    const uint32_t mask = static_cast<uint32_t>(entry.b);
    const uint32_t wanted = static_cast<uint32_t>(entry.a) & mask;
    for (uint32_t byte = 0; byte < 256; ++byte) {
      const uint32_t high = (byte & 0x80) ? 0xFFFF0000u | (byte << 8) : byte << 8;
      if ((high & mask & 0xFFFFFF00u) == (wanted & 0xFFFFFF00u)) index.patternsByHighByte[byte] |= bit;
      if ((byte & mask & 0xFFu) == (wanted & 0xFFu)) index.patternsByLowByte[byte] |= bit;
    }
  };
  const int count = BreakpointsInUse(m);
  for (int i = count - 1; i >= 0; --i) {
    const Breakpoint& entry = m.breaks.entries[i];
    const int number = i + 1;
    const uint32_t bit = 1u << i;
    switch (entry.type) {
      case kBreakDataPattern:
        addPattern(entry, bit);
        index.dataPatternEntries = 1;
        break;
      case kBreakDataRange:
        if (DirectionCovers(entry.direction, kAccessRead)) include(index.dataReadEntries, entry.a, entry.b, bit);
        if (DirectionCovers(entry.direction, kAccessWrite)) include(index.dataWriteEntries, entry.a, entry.b, bit);
        break;
      case kBreakInstruction: {
        int32_t from = 0;
        int32_t to = 0;
        clampedRange(entry.a, entry.b, kProgramWords, from, to);
        for (int32_t address = from; address <= to; ++address) {
          index.firstInstruction[address] = static_cast<uint8_t>(number);
        }
        break;
      }
      case kBreakProgramPattern:
      case kBreakProgramRange: index.programEntries = 1; break;
      default: break;
    }
  }
}

// The breakpoint table may have changed since the last call, even while an IN or OUT waited.
inline void PrepareChecks(Machine& m) {
  m.working.uncheckedDataLast = m.breaks.count > 0 ? -1 : kDataRamLast;
  if (m.breaks.count > 0) IndexBreakpoints(m);
}

// The program-access check of TBLR and TBLW, given the table address and the word transferred.
[[gnu::always_inline]] inline void CheckProgramAccess(Machine& m, int32_t address, int32_t word) {
  m.access.address = address;
  m.access.value = word;
  if (address > kChipRomLast) {
    if (address > kProgramLast) {
      NoteCheckStop(m, kStopProgramAbove4095);
      return;
    }
    // Outside the chip ROM the transfer is an error condition, not a breakpoint matter.
    if (m.breaks.errorBreakMask & kErrorProgramAbove1535) {
      RaiseError(m, kErrorProgramAbove1535);
      return;
    }
  }
  if (m.breaks.index.programEntries) MatchProgramBreakpoint(m, address, word);
}

// The fetch check for an instruction (or the second word of a taken branch) at `address`. Sets the
// stop code and stop flag when it stops the run and returns that code, else 0. Instruction-address
// breakpoints compare the address of the instruction being executed, `instructionAddress`, whichever
// word is checked.
[[gnu::always_inline]] inline int32_t CheckFetch(Machine& m, int32_t address, int32_t instructionAddress) {
  if (address <= kChipRomLast && m.breaks.count <= 0) return 0;
  m.access.address = address;
  if (address > kChipRomLast) {
    if (address > kProgramLast) return StopFetch(m, kStopProgramAbove4095);
    if (m.breaks.errorBreakMask & kErrorProgramAbove1535) return StopFetch(m, kStopFetchAbove1535);
  }
  // The index is only rebuilt for a table with entries, so an emptied table must not consult it.
  if (m.breaks.count <= 0) return 0;
  const int32_t number = m.breaks.index.firstInstruction[instructionAddress & kProgramLast];
  return number == 0 ? 0 : StopFetch(m, kStopInstructionBreakpoint + number);
}

[[gnu::always_inline]] inline int32_t SelectedAuxiliary(const Machine& m) { return m.regs.arp & 1; }

// What the low byte of an indirect opcode asks of the selected AR: a step of -1, 0 or +1, or one of
// the two refusals, in the order they are tested (bad bits first).
inline constexpr int8_t kStepBadIndirectBits = 2;
inline constexpr int8_t kStepIncrementAndDecrement = 3;

constexpr std::array<int8_t, 256> IndirectSteps() {
  std::array<int8_t, 256> steps{};
  for (int low = 0; low < 256; ++low) {
    if (low & 0x46) {
      steps[low] = kStepBadIndirectBits;
    } else if ((low & 0x30) == 0x30) {
      steps[low] = kStepIncrementAndDecrement;
    } else {
      steps[low] = static_cast<int8_t>(((low >> 5) & 1) - ((low >> 4) & 1));
    }
  }
  return steps;
}

// Looked up rather than worked out: most instructions of a signal-processing loop address indirectly.
inline constexpr std::array<int8_t, 256> kIndirectSteps = IndirectSteps();

// Forms the operand address of the current opcode. Direct addressing adds `pageBase` to bits 6 to 0;
// indirect addressing takes the selected AR's low 8 bits and steps its 9-bit counter, whose carry and
// borrow set the AR error flags but never reach bits 15 to 9. Returns false, with the stop code set,
// when the indirect bits are invalid; the instruction then ends at once.
[[gnu::always_inline]] inline bool FormAddress(Machine& m, int32_t pageBase, int32_t& address) {
  const int32_t opcode = m.control.opcode;
  if ((opcode & 0x80) == 0) {
    address = pageBase + (opcode & 0x7F);
    return true;
  }
  if ((opcode & 0x08) == 0) m.working.nextArp = opcode & 1;
  const int32_t step = kIndirectSteps[opcode & 0xFF];
  if (step > 1) [[unlikely]] {
    m.control.stopCode = step == kStepBadIndirectBits ? kStopBadIndirectBits : kStopIncrementAndDecrement;
    return false;
  }
  int32_t& auxiliary = m.regs.ar[SelectedAuxiliary(m)];
  address = auxiliary & 0xFF;
  if (step != 0) {
    const int32_t counter = (auxiliary & 0x1FF) + step;
    if (counter == 0x200) RaiseError(m, kErrorArOverflow);
    if (counter == -1) RaiseError(m, kErrorArUnderflow);
    auxiliary = (auxiliary & 0xFE00) | (counter & 0x1FF);
  }
  return true;
}

// True when the indirect bits of the opcode would stop FormAddress; lets TBLW refuse before it has
// moved PC and the stack, so that a refused instruction leaves PC at itself.
[[gnu::always_inline]] inline bool IndirectBitsInvalid(int32_t opcode) {
  return (opcode & 0x80) != 0 && ((opcode & 0x46) != 0 || (opcode & 0x30) == 0x30);
}

[[gnu::always_inline]] // DP selects the page of a direct address. An instruction that changes DP does so after forming its
// own address, so taking DP as the address is formed is the same as taking it as the instruction
// starts.
inline int32_t PageBase(const Machine& m) { return (m.regs.dp & 1) * 128; }

inline bool ReadOperand(Machine& m, int32_t& address, int32_t& word) {
  if (!FormAddress(m, PageBase(m), address)) return false;
  word = m.data[address];
  CheckDataAccess(m, address, kAccessRead, word);
  return true;
}

[[gnu::always_inline]] inline bool ReadOperand(Machine& m, int32_t& word) {
  int32_t address = 0;
  return ReadOperand(m, address, word);
}

// The write is made after the check, as the check must see the word before memory changes.
[[gnu::always_inline]] inline bool WriteOperand(Machine& m, int32_t pageBase, int32_t value) {
  int32_t address = 0;
  if (!FormAddress(m, pageBase, address)) return false;
  const int32_t word = SignExtend16(value);
  CheckDataAccess(m, address, kAccessWrite, word);
  m.data[address] = static_cast<int16_t>(word);
  return true;
}

// DMOV's and LTD's second access, to the next address. Past the last of the 256 words there is no
// word at all: the check stops the run, and the write goes nowhere.
[[gnu::always_inline]] inline void MoveToNextAddress(Machine& m, int32_t address, int32_t word) {
  const int32_t target = address + 1;
  CheckDataAccess(m, target, kAccessWrite, word);
  if (target < kDataWords) m.data[target] = static_cast<int16_t>(word);
}

}  // namespace quarn
