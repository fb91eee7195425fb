// The breakpoint walks of the three access checks, and the checks' slow paths.
#include "simulator/core/access.h"

namespace quarn {

namespace {

// A read-and-write entry covers both kinds because the directions are tested as bits. The range
// test then turns away a value that shares a bit but is no direction. Any kind other than a write
// counts as a read.
bool DirectionCovers(int32_t direction, int32_t kind) {
  const int32_t wanted = kind == kAccessWrite ? kDirectionWrite : kDirectionRead;
  return (direction & wanted) != 0 && direction >= kDirectionRead && direction <= kDirectionReadWrite;
}

// Here b is the mask and a the wanted bits. For "1X" followed by blanks, a is 8000 hex and b is
// BFFF, so C000 matches: masked, it gives 8000. A mask of 0 matches every word.
bool PatternMatches(const Breakpoint& entry, int32_t word) { return (word & entry.b) == (entry.a & entry.b); }

// Both ends are included; a beginning above the ending covers nothing.
bool RangeCovers(const Breakpoint& entry, int32_t address) { return entry.a <= address && address <= entry.b; }

}  // namespace

// The first matching entry in table order wins, and its 1-based number, the one DB lists, is added
// to the stop code. A pattern entry looks at the value alone, whatever the address or direction.
int32_t MatchDataBreakpoint(Machine& m, int32_t address, int32_t kind, int32_t value) {
  const int count = BreakpointsInUse(m);
  for (int index = 0; index < count; ++index) {
    const Breakpoint& entry = m.breaks.entries[index];
    const bool matches =
        (entry.type == kBreakDataPattern && PatternMatches(entry, value)) ||
        (entry.type == kBreakDataRange && DirectionCovers(entry.direction, kind) && RangeCovers(entry, address));
    if (matches) {
      NoteCheckStop(m, kStopDataBreakpoint + index + 1);
      return m.control.stopCode;
    }
  }
  return 0;
}

int32_t MatchProgramBreakpoint(Machine& m, int32_t address, int32_t word) {
  const int count = BreakpointsInUse(m);
  for (int index = 0; index < count; ++index) {
    const Breakpoint& entry = m.breaks.entries[index];
    const bool matches = (entry.type == kBreakProgramPattern && PatternMatches(entry, word)) ||
                         (entry.type == kBreakProgramRange && RangeCovers(entry, address));
    if (matches) {
      NoteCheckStop(m, kStopProgramBreakpoint + index + 1);
      return m.control.stopCode;
    }
  }
  return 0;
}

// Tests the address held in the control state, so that must be set before the call. 0 means no
// entry matched.
int32_t MatchInstructionBreakpoint(Machine& m) {
  const int32_t pc = m.control.instructionAddress;
  const int count = BreakpointsInUse(m);
  for (int index = 0; index < count; ++index) {
    const Breakpoint& entry = m.breaks.entries[index];
    if (entry.type == kBreakInstruction && RangeCovers(entry, pc)) {
      m.control.stopCode = kStopInstructionBreakpoint + index + 1;
      m.access.stopFlag = 1;
      return m.control.stopCode;
    }
  }
  return 0;
}

// The address and word are recorded before any test, so they stand even when nothing stops.
void CheckProgramAccess(Machine& m, int32_t address, int32_t word) {
  m.access.address = address;
  m.access.value = word;
  if (address > kChipRomLast) {
    if (address > kProgramLast) {
      NoteCheckStop(m, kStopProgramAbove4095);
      return;
    }
    // Outside the chip ROM the transfer is an error condition, not a breakpoint matter.
    if (m.breaks.errorBreakMask & kErrorProgramAbove1535) {
      m.breaks.errorFlags |= kErrorProgramAbove1535;
      return;
    }
  }
  MatchProgramBreakpoint(m, address, word);
}

int32_t CheckFetchSlow(Machine& m, int32_t address) {
  m.access.address = address;
  if (address > kChipRomLast) {
    if (address > kProgramLast) {
      m.control.stopCode = kStopProgramAbove4095;
      m.access.stopFlag = 1;
      return m.control.stopCode;
    }
    // With this condition off, the fetch goes on to the instruction breakpoints; with it on, it
    // stops here and they are not consulted.
    if (m.breaks.errorBreakMask & kErrorProgramAbove1535) {
      m.control.stopCode = kStopFetchAbove1535;
      m.access.stopFlag = 1;
      return m.control.stopCode;
    }
  }
  return MatchInstructionBreakpoint(m);
}

}  // namespace quarn
