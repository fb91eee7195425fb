// The reference engine: one cycle after the other, every value on the record.
#include "core/tests/reference_engine.h"

#include <cstdint>
#include <limits>

namespace quarn::reference {

namespace {

// An instruction either goes through to its end of instruction or returns early with a stop code.
enum class Outcome { kCompleted, kReturned };

// Keeps the low 32 bits, so 0x80000000 becomes -2147483648. Callers do their arithmetic in int64_t
// first, because signed overflow in 32 bits would be undefined.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
int32_t SignExtend16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
// The value enters the shift as unsigned: -1 shifted by 4 is 0xFFFFFFFF0, and its low 32 bits are
// -16. Bits pushed out at the top are lost without raising the overflow flag.
int32_t Shifted(int32_t value, int count) { return Wrap(static_cast<int64_t>(static_cast<uint32_t>(value)) << count); }

// Flags accumulate here; EndOfInstruction compares them with errorBreakMask, so an error by itself
// does not end the instruction.
void SetError(Machine& m, int32_t bit) { m.breaks.errorFlags |= bit; }
// Bit 32 of the error flags doubles as the overflow status: AccumulatorSum sets it, Unpack and
// Pack move it to and from a status word, and field 5 of GroupF tests and clears it.
bool Ov(const Machine& m) { return (m.breaks.errorFlags & 32) != 0; }

void AddClock(Machine& m, int32_t cycles) { m.control.clk = Wrap(static_cast<int64_t>(m.control.clk) + cycles); }

// Clamps the count so that the table walks, which index with n - 1, stay inside the entries
// whatever number the machine holds.
int Count(const Machine& m) {
  return m.breaks.count < 0 ? 0 : (m.breaks.count > kBreakpointLimit ? kBreakpointLimit : m.breaks.count);
}

// A check that stops: stop code, stop flag, and the pending stop of the instruction.
void CheckStops(Machine& m, int32_t code) {
  m.control.stopCode = code;
  m.access.stopFlag = 1;
  // EndOfInstruction clears the stop flag before it looks at it, and Group4 overwrites the stop
  // code after its read. The pending stop survives both and ends the run once the instruction is
  // done.
  m.working.pendingStop = code;
}

// Notes a stop but does not prevent the access: callers carry on and the instruction completes.
// Kind 0 is a read and 1 a write. The lowest matching entry wins.
void DataAccessCheck(Machine& m, int32_t address, int32_t kind, int32_t value, bool isMar) {
  // This test comes before the table walk, so an address above 143 reports 10144 even if an entry
  // covers it. MAR skips the test but still walks the table.
  if (address > 143 && !isMar) {
    CheckStops(m, 10144);
    return;
  }
  for (int n = 1; n <= Count(m); ++n) {
    const Breakpoint& entry = m.breaks.entries[n - 1];
    bool matches = false;
    // Compares just the bits set in b: with a = 0x1200 and b = 0xFF00, the value 0x1234 matches.
    // Kind plays no part, so reads and writes both count.
    if (entry.type == 1) matches = (value & entry.b) == (entry.a & entry.b);
    if (entry.type == 3) {
      const bool covers = (entry.direction == 1 && kind == 0) || (entry.direction == 2 && kind == 1) ||
                          entry.direction == 3;
      matches = covers && entry.a <= address && address <= entry.b;
    }
    if (matches) {
      CheckStops(m, 13000 + n);
      return;
    }
  }
}

void ProgramAccessCheck(Machine& m, int32_t address, int32_t word) {
  if (address > 1535) {
    if (address >= 4096) {
      CheckStops(m, 10496);
      return;
    }
    // With mask bit 64 set, the error flag leads to the stop and the table is not walked. With it
    // clear, no flag is set and the walk below goes on.
    if (m.breaks.errorBreakMask & 64) {
      SetError(m, 64);
      return;
    }
  }
  for (int n = 1; n <= Count(m); ++n) {
    const Breakpoint& entry = m.breaks.entries[n - 1];
    const bool matches = (entry.type == 2 && (word & entry.b) == (entry.a & entry.b)) ||
                         (entry.type == 4 && entry.a <= address && address <= entry.b);
    if (matches) {
      CheckStops(m, 12000 + n);
      return;
    }
  }
}

// Returns the stop code it set, or 0; it sets the stop flag but notes no pending stop.
int32_t FetchCheck(Machine& m, int32_t address) {
  int32_t code = 0;
  if (address > 1535) {
    if (address > 4095) {
      code = 10496;
    } else if (m.breaks.errorBreakMask & 64) {
      code = 10100;
    }
  }
  for (int n = 1; code == 0 && n <= Count(m); ++n) {
    const Breakpoint& entry = m.breaks.entries[n - 1];
    // Type 5 is compared with the address of the running instruction, not with the address being
    // fetched. For the second word of a branch the two differ by one.
    const int32_t pc = m.control.instructionAddress;
    if (entry.type == 5 && entry.a <= pc && pc <= entry.b) code = 11000 + n;
  }
  // A call from EndOfInstruction comes after the flag was cleared, so the flag set here is seen
  // there. Take runs earlier and must therefore copy the returned code to the pending stop.
  if (code != 0) {
    m.control.stopCode = code;
    m.access.stopFlag = 1;
  }
  return code;
}

void Push(Machine& m, int32_t value) {
  if (m.access.stackDepth >= 4) {
    SetError(m, 1);
    // On a full stack the oldest word is lost; setting the depth to 3 lets the increment below
    // bring it back to 4.
    m.access.stackDepth = 3;
  }
  auto& s = m.regs.stack;
  s[3] = s[2];
  s[2] = s[1];
  s[1] = s[0];
  s[0] = value;
  m.access.stackDepth += 1;
}

int32_t Pop(Machine& m) {
  auto& s = m.regs.stack;
  const int32_t top = s[0];
  // An empty stack sets flag 2 and still hands out the top word, leaving levels and depth as they
  // were.
  if (m.access.stackDepth <= 0) {
    SetError(m, 2);
    return top;
  }
  // The bottom level keeps its word, so 10, 20, 30, 40 becomes 20, 30, 40, 40.
  s[0] = s[1];
  s[1] = s[2];
  s[2] = s[3];
  m.access.stackDepth -= 1;
  return top;
}

// ACC + V or ACC - V, with overflow detection and saturation.
int32_t AccumulatorSum(Machine& m, int32_t value, bool subtract) {
  // The 64-bit sum cannot overflow, so a plain range test tells whether the result fits. A sum
  // that fits leaves an earlier overflow flag standing.
  const int64_t exact = subtract ? static_cast<int64_t>(m.regs.acc) - value : static_cast<int64_t>(m.regs.acc) + value;
  if (exact >= std::numeric_limits<int32_t>::min() && exact <= std::numeric_limits<int32_t>::max()) {
    return static_cast<int32_t>(exact);
  }
  SetError(m, 32);
  // With OVM set, 2147483647 + 1 stays 2147483647; with it clear, the result wraps to -2147483648.
  if (m.control.ovm & 1) return exact > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  return Wrap(exact);
}

// SUBC sets the wait to 2 and its own end of instruction lowers it to 1, so an instruction that
// tests it right afterwards stops with 9950. One that does not test it brings it to 0. Where a
// handler calls this decides which side effects a refused instruction leaves behind.
bool Waiting(Machine& m) {
  if (m.access.subcWait == 0) return false;
  m.control.stopCode = 9950;
  return true;
}

// Operand addressing; false when the indirect bits refuse the instruction.
bool Address(Machine& m, int32_t pageBase, int32_t& address) {
  const int32_t opcode = m.control.opcode;
  if ((opcode & 0x80) == 0) {
    address = pageBase + (opcode & 0x7F);
    return true;
  }
  // The new ARP waits in nextArp until the end of the instruction, so the register used below is
  // still the one ARP selects now. This happens even if the bits are refused next.
  if ((opcode & 0x08) == 0) m.working.nextArp = opcode & 1;
  if (opcode & 0x46) {
    m.control.stopCode = 8662;
    return false;
  }
  if ((opcode & 0x30) == 0x30) {
    m.control.stopCode = 8670;
    return false;
  }
  // 0x20 gives +1, 0x10 gives -1, and neither gives 0; both together were refused above.
  const int32_t step = ((opcode >> 5) & 1) - ((opcode >> 4) & 1);
  int32_t& r = m.regs.ar[m.regs.arp & 1];
  // The address is taken before the register steps, so AR = 5 with an increment addresses word 5
  // and leaves 6.
  address = r & 255;
  // The counter is the low 9 bits and bits 9 to 15 are kept: 0x3FF plus 1 sets flag 4 and becomes
  // 0x200, while 0x200 minus 1 sets flag 8 and becomes 0x3FF.
  int32_t counter = (r & 511) + step;
  if (counter == 512) SetError(m, 4);
  if (counter == -1) SetError(m, 8);
  counter &= 511;
  if (step != 0) r = (r & 0xFE00) | counter;
  return true;
}

// False means the indirect bits were refused and the stop code is set. A breakpoint hit still
// returns true, with the stop left pending.
bool Read(Machine& m, int32_t& address, int32_t& word, bool isMar = false) {
  if (!Address(m, (m.regs.dp & 1) * 128, address)) return false;
  word = m.data[address];
  DataAccessCheck(m, address, 0, word, isMar);
  return true;
}

// The page base is a parameter because SST passes 128 and a resumed input passes the page saved
// earlier. Indirect addressing ignores it.
bool Write(Machine& m, int32_t pageBase, int32_t value) {
  int32_t address = 0;
  if (!Address(m, pageBase, address)) return false;
  // Cut to 16 signed bits before the check, so pattern breakpoints see a written word in the same
  // form as a read one.
  const int32_t word = SignExtend16(value);
  DataAccessCheck(m, address, 1, word, false);
  m.data[address] = static_cast<int16_t>(word);
  return true;
}

// DMOV's write to the next address; beyond the 256 words there is nothing to write.
void MoveOn(Machine& m, int32_t address, int32_t word) {
  // The check runs even when the write below is skipped: moving from address 143 reports 10144 for
  // address 144.
  DataAccessCheck(m, address + 1, 1, word, false);
  if (address + 1 < 256) m.data[address + 1] = static_cast<int16_t>(word);
}

void Unpack(Machine& m, int32_t word) {
  if (word & 0x8000) {
    SetError(m, 32);
  } else {
    m.breaks.errorFlags &= ~32;
  }
  m.control.ovm = (word >> 14) & 1;
  m.control.intm = (word >> 13) & 1;
  m.regs.arp = (word >> 8) & 1;
  m.regs.dp = word & 1;
}

int32_t Pack(const Machine& m) {
  // 0x1EFE fills the bits that carry no status, and Unpack ignores them. OVM and DP set with the
  // rest clear gives 0x5EFF.
  return 0x1EFE | (Ov(m) ? 0x8000 : 0) | ((m.control.ovm & 1) << 14) | ((m.control.intm & 1) << 13) |
         ((m.regs.arp & 1) << 8) | (m.regs.dp & 1);
}

// Returning early skips EndOfInstruction, so PC stays on the refused word and no cycle is counted
// for it.
Outcome Illegal(Machine& m) {
  m.control.stopCode = 7601;
  return Outcome::kReturned;
}

Outcome Group0To2(Machine& m, int group, int field) {
  // Tested before the operand is addressed, so a refused instruction has not stepped the auxiliary
  // register.
  if (Waiting(m)) return Outcome::kReturned;
  int32_t address = 0;
  int32_t word = 0;
  if (!Read(m, address, word)) return Outcome::kReturned;
  const int32_t shifted = Shifted(word, field);
  if (group == 0) m.regs.acc = AccumulatorSum(m, shifted, false);
  if (group == 1) m.regs.acc = AccumulatorSum(m, shifted, true);
  if (group == 2) m.regs.acc = shifted;
  return Outcome::kCompleted;
}

Outcome Group3(Machine& m, int field) {
  int32_t address = 0;
  int32_t word = 0;
  if (field == 0 || field == 1) {
    // Read before Write steps the register: storing AR0 through itself with an increment writes
    // the old value.
    const int32_t value = m.regs.ar[field];
    return Write(m, (m.regs.dp & 1) * 128, value) ? Outcome::kCompleted : Outcome::kReturned;
  }
  if (field == 8 || field == 9) {
    if (!Read(m, address, word)) return Outcome::kReturned;
    // The load comes after any step made by addressing, so loading the register that addressed the
    // operand discards the step. The word is kept unsigned: -1 becomes 65535.
    m.regs.ar[field - 8] = word & 0xFFFF;
    return Outcome::kCompleted;
  }
  return Illegal(m);
}

Outcome Group4(Machine& m, int field) {
  m.pins.portNumber = field & 7;
  AddClock(m, 1);
  if (field < 8) {
    // Nothing is addressed yet for an input. Run does the write on the next call, once portValue
    // is filled, and uses this saved page.
    m.working.pageBase = (m.regs.dp & 1) * 128;
    m.control.stopCode = 2600;
    return Outcome::kReturned;
  }
  int32_t address = 0;
  int32_t word = 0;
  if (!Read(m, address, word)) return Outcome::kReturned;
  // For an output the operand is read now, breakpoint check and register step included. The next
  // call has just the end of the instruction left to do.
  m.regs.portValue = word;
  m.control.stopCode = 2780;
  return Outcome::kReturned;
}

Outcome Group5(Machine& m, int field) {
  int shift = 0;
  if (field == 0) {
    if (Waiting(m)) return Outcome::kReturned;
    return Write(m, (m.regs.dp & 1) * 128, m.regs.acc) ? Outcome::kCompleted : Outcome::kReturned;
  }
  if (field == 8) shift = 0;
  else if (field == 9) shift = 1;
  else if (field == 12) shift = 4;
  else return Illegal(m);
  if (Waiting(m)) return Outcome::kReturned;
  // Stores the upper half after the shift: ACC 0x12345678 shifted by 4 is 0x23456780, which stores
  // 0x2345.
  const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(Shifted(m.regs.acc, shift)) >> 16);
  return Write(m, (m.regs.dp & 1) * 128, value) ? Outcome::kCompleted : Outcome::kReturned;
}

Outcome Group6(Machine& m, int field) {
  int32_t address = 0;
  int32_t word = 0;
  switch (field) {
    case 0x0:  // ADDH
    case 0x1:  // ADDS
    case 0x2:  // SUBH
    case 0x3:  // SUBS
      if (!Read(m, address, word)) return Outcome::kReturned;
      // Here the read comes first, so a refused instruction has already stepped the auxiliary
      // register and may have noted a breakpoint.
      if (Waiting(m)) return Outcome::kReturned;
      // Fields 0 and 2 work on the upper half of ACC. Fields 1 and 3 take the word as unsigned, so
      // -1 counts as 65535.
      m.regs.acc = AccumulatorSum(m, field == 0 || field == 2 ? Shifted(word, 16) : (word & 0xFFFF), field >= 2);
      return Outcome::kCompleted;
    case 0x4: {  // SUBC
      if (!Read(m, address, word)) return Outcome::kReturned;
      // This does not stop the instruction; EndOfInstruction acts on the code later. If the wait
      // refuses, 9950 replaces it.
      if (word < 0 || m.regs.acc < 0) m.control.stopCode = 6000;
      if (Waiting(m)) return Outcome::kReturned;
      m.access.subcWait = 2;
      const int32_t d = AccumulatorSum(m, Shifted(word, 15), true);
      // With a word of 2 the subtrahend is 65536. ACC 70000 leaves 4464 and becomes 8929; ACC 5
      // goes negative, so the difference is dropped and ACC is doubled to 10.
      m.regs.acc = d >= 0 ? Wrap((static_cast<int64_t>(d) << 1) + 1) : Shifted(m.regs.acc, 1);
      return Outcome::kCompleted;
    }
    case 0x5:  // ZALH
    case 0x6:  // ZALS
      if (!Read(m, address, word)) return Outcome::kReturned;
      // ACC is loaded before the wait is tested, so it holds the new value even when the
      // instruction is refused.
      m.regs.acc = field == 5 ? Shifted(word, 16) : (word & 0xFFFF);
      return Waiting(m) ? Outcome::kReturned : Outcome::kCompleted;
    case 0x7: {  // TBLR
      if (!Read(m, address, word)) return Outcome::kReturned;
      // PC is borrowed for the table address, so the table read uses a stack level: a, b, c, d
      // ends as a, b, c, c. The push comes before the wait test and remains if that refuses.
      Push(m, m.regs.pc);
      if (Waiting(m)) return Outcome::kReturned;
      m.regs.pc = m.regs.acc & 0xFFF;
      const int32_t programWord = m.program[m.regs.pc];
      ProgramAccessCheck(m, m.regs.pc, programWord);
      m.data[address] = static_cast<int16_t>(programWord);
      m.regs.pc = Pop(m);
      AddClock(m, 2);
      return Outcome::kCompleted;
    }
    case 0x8:  // MAR
      return Read(m, address, word, true) ? Outcome::kCompleted : Outcome::kReturned;
    case 0x9:  // DMOV
      if (!Read(m, address, word)) return Outcome::kReturned;
      MoveOn(m, address, word);
      return Outcome::kCompleted;
    case 0xA:  // LT
      if (!Read(m, address, word)) return Outcome::kReturned;
      m.regs.t = word;
      return Outcome::kCompleted;
    case 0xB:  // LTD
    case 0xC:  // LTA
      if (!Read(m, address, word)) return Outcome::kReturned;
      m.regs.t = word;
      if (Waiting(m)) return Outcome::kReturned;
      // Adds the product of an earlier multiply; loading T above does not change P. T stays loaded
      // if the wait refuses.
      m.regs.acc = AccumulatorSum(m, m.regs.p, false);
      if (field == 0xB) MoveOn(m, address, word);
      return Outcome::kCompleted;
    case 0xD:  // MPY
      if (!Read(m, address, word)) return Outcome::kReturned;
      // This one pair gives 0xC0000000 and flag 16 rather than the arithmetic product 0x40000000.
      if (m.regs.t == -32768 && word == -32768) {
        SetError(m, 16);
        m.regs.p = static_cast<int32_t>(0xC0000000u);
      } else {
        m.regs.p = Wrap(static_cast<int64_t>(m.regs.t) * word);
      }
      return Outcome::kCompleted;
    case 0xE:  // LDPK
      m.regs.dp = m.control.opcode & 1;
      return Outcome::kCompleted;
    default:  // LDP
      // The operand is addressed with the old DP, which is replaced afterwards.
      if (!Read(m, address, word)) return Outcome::kReturned;
      m.regs.dp = word & 1;
      return Outcome::kCompleted;
  }
}

Outcome NoOperand(Machine& m) {
  switch (m.control.opcode & 0xFF) {
    case 0x80: return Outcome::kCompleted;  // NOP
    case 0x81: m.control.intm = 1; return Outcome::kCompleted;
    case 0x82: m.control.intm = 0; return Outcome::kCompleted;
    case 0x88:  // ABS
      if (Waiting(m)) return Outcome::kReturned;
      // The lowest value has no positive counterpart in 32 bits, so negating it would overflow.
      // With OVM set it becomes the maximum without raising the flag; otherwise ACC stays and the
      // flag is set.
      if (m.regs.acc == std::numeric_limits<int32_t>::min()) {
        if (m.control.ovm & 1) {
          m.regs.acc = std::numeric_limits<int32_t>::max();
        } else {
          SetError(m, 32);
        }
      } else if (m.regs.acc < 0) {
        m.regs.acc = -m.regs.acc;
      }
      return Outcome::kCompleted;
    case 0x89:  // ZAC
      m.regs.acc = 0;
      return Waiting(m) ? Outcome::kReturned : Outcome::kCompleted;
    case 0x8A: m.control.ovm = 0; return Outcome::kCompleted;
    case 0x8B: m.control.ovm = 1; return Outcome::kCompleted;
    case 0x8C:  // CALA
      if (Waiting(m)) return Outcome::kReturned;
      Push(m, m.regs.pc + 1);
      m.working.nextPc = m.regs.acc & 0xFFF;
      AddClock(m, 1);
      return Outcome::kCompleted;
    case 0x8D:  // RET
      // With an empty stack this sets flag 2 and goes to the word still in the top level.
      m.working.nextPc = Pop(m);
      AddClock(m, 1);
      return Outcome::kCompleted;
    case 0x8E:  // PAC
      m.regs.acc = m.regs.p;
      return Waiting(m) ? Outcome::kReturned : Outcome::kCompleted;
    case 0x8F:  // APAC
    case 0x90:  // SPAC
      if (Waiting(m)) return Outcome::kReturned;
      m.regs.acc = AccumulatorSum(m, m.regs.p, (m.control.opcode & 0xFF) == 0x90);
      return Outcome::kCompleted;
    case 0x9C:  // PUSH
      // Counted before the wait test, so a refused PUSH or POP still costs this cycle.
      AddClock(m, 1);
      if (Waiting(m)) return Outcome::kReturned;
      Push(m, m.regs.acc & 0xFFF);
      return Outcome::kCompleted;
    case 0x9D:  // POP
      AddClock(m, 1);
      if (Waiting(m)) return Outcome::kReturned;
      m.regs.acc = Pop(m);
      return Outcome::kCompleted;
    default: return Illegal(m);
  }
}

Outcome Group7(Machine& m, int field) {
  int32_t address = 0;
  int32_t word = 0;
  const int32_t opcode = m.control.opcode;
  switch (field) {
    case 0x0:
    case 0x1:  // LARK
      m.regs.ar[field] = opcode & 0xFF;
      return Outcome::kCompleted;
    case 0x8:  // XOR
    case 0x9:  // AND
    case 0xA:  // OR
      if (!Read(m, address, word)) return Outcome::kReturned;
      if (Waiting(m)) return Outcome::kReturned;
      // XOR and OR keep the upper half of ACC, while AND clears it. With ACC 0x12340F0F and word
      // 0x00FF the results are 0x12340FF0, 0x0000000F and 0x12340FFF.
      if (field == 0x8) m.regs.acc = (m.regs.acc & ~0xFFFF) | ((m.regs.acc ^ word) & 0xFFFF);
      if (field == 0x9) m.regs.acc = m.regs.acc & word & 0xFFFF;
      if (field == 0xA) m.regs.acc = m.regs.acc | (word & 0xFFFF);
      return Outcome::kCompleted;
    case 0xB:  // LST
      if (!Read(m, address, word)) return Outcome::kReturned;
      Unpack(m, word);
      // EndOfInstruction copies nextArp into ARP, so without this line the ARP just loaded would
      // be overwritten.
      m.working.nextArp = m.regs.arp;
      return Outcome::kCompleted;
    case 0xC: {  // SST
      // Packed before Write addresses the operand; direct addressing goes to page 1 whatever DP
      // says.
      const int32_t status = Pack(m);
      return Write(m, 128, status) ? Outcome::kCompleted : Outcome::kReturned;
    }
    case 0xD: {  // TBLW; refused indirect bits stop it before it touches PC or the stack
      if (Waiting(m)) return Outcome::kReturned;
      if ((opcode & 0x80) && ((opcode & 0x46) || (opcode & 0x30) == 0x30)) {
        return Address(m, 0, address) ? Outcome::kCompleted : Outcome::kReturned;
      }
      Push(m, m.regs.pc);
      m.regs.pc = m.regs.acc & 0xFFF;
      // The result can be ignored because the refused indirect bits were filtered out above.
      Read(m, address, word);
      ProgramAccessCheck(m, m.regs.pc, word);
      // With mode bit 0 set, addresses up to 1535 are left unwritten and flag 128 is raised.
      if ((m.pins.mode & 1) == 1 && m.regs.pc <= 1535) {
        SetError(m, 128);
      } else {
        m.program[m.regs.pc] = static_cast<int16_t>(word);
      }
      m.regs.pc = Pop(m);
      AddClock(m, 2);
      return Outcome::kCompleted;
    }
    case 0xE:  // LACK
      m.regs.acc = opcode & 0xFF;
      return Waiting(m) ? Outcome::kReturned : Outcome::kCompleted;
    case 0xF: return NoOperand(m);
    default: return Illegal(m);
  }
}

// Step 3 of a taken two-word branch. In the last word there is no second word, and nothing happens.
bool Take(Machine& m) {
  const int32_t second = m.regs.pc + 1;
  if (second > 4095) {
    m.control.stopCode = 10496;
    return false;
  }
  if (const int32_t code = FetchCheck(m, second)) m.working.pendingStop = code;
  // The target is not range-checked here; Run tests PC before the next fetch.
  m.working.nextPc = m.program[second];
  return true;
}

Outcome GroupF(Machine& m, int field) {
  const bool waits = field == 5 || field >= 10;
  if (field < 4 || field == 7) return Illegal(m);
  // Falling through skips both words; Take replaces this when the branch is taken.
  m.working.nextPc = m.regs.pc + 2;
  AddClock(m, 1);
  if (waits && Waiting(m)) return Outcome::kReturned;
  const int32_t acc = m.regs.acc;
  bool taken = false;
  switch (field) {
    case 4: taken = (m.regs.ar[m.regs.arp & 1] & 0x1FF) != 0; break;
    case 5: taken = Ov(m); break;
    case 6: taken = (m.pins.bio & 1) == 0; break;
    case 8:
    case 9: taken = true; break;
    case 10: taken = acc < 0; break;
    case 11: taken = acc <= 0; break;
    case 12: taken = acc > 0; break;
    case 13: taken = acc >= 0; break;
    case 14: taken = acc != 0; break;
    default: taken = acc == 0; break;
  }
  // A branch not taken does not fetch its second word, so no fetch check is made for it.
  if (taken && !Take(m)) return Outcome::kReturned;
  // The counter drops after the test, taken or not: 1 branches and leaves 0, then 0 falls through
  // and leaves 511. No error flag is set for that wrap.
  if (field == 4) {
    int32_t& r = m.regs.ar[m.regs.arp & 1];
    r = (r & 0xFE00) | (((r & 0x1FF) - 1) & 0x1FF);
  }
  if (field == 5) m.breaks.errorFlags &= ~32;
  // Pushed after Take has succeeded, so a call whose second word lies beyond 4095 leaves the stack
  // alone.
  if (field == 8) Push(m, m.regs.pc + 2);
  return Outcome::kCompleted;
}

Outcome Execute(Machine& m) {
  const int32_t opcode = m.control.opcode;
  const int group = (opcode >> 12) & 0xF;
  const int field = (opcode >> 8) & 0xF;
  switch (group) {
    case 0x0:
    case 0x1:
    case 0x2: return Group0To2(m, group, field);
    case 0x3: return Group3(m, field);
    case 0x4: return Group4(m, field);
    case 0x5: return Group5(m, field);
    case 0x6: return Group6(m, field);
    case 0x7: return Group7(m, field);
    case 0x8:
    case 0x9: {
      int32_t constant = opcode & 0x1FFF;
      // Bit 12 is the sign of a 13-bit constant, which is why groups 8 and 9 share this case:
      // 0x8FFF gives 4095 and 0x9FFF gives -1.
      if (constant & 0x1000) constant -= 0x2000;
      m.regs.p = Wrap(static_cast<int64_t>(m.regs.t) * constant);
      return Outcome::kCompleted;
    }
    case 0xF: return GroupF(m, field);
    default: return Illegal(m);
  }
}

// Matches MPY and the constant multiply. Run uses it to hold back an interrupt, and
// EndOfInstruction to avoid ending a step count right after a multiply.
bool IsMultiply(int32_t opcode) { return ((opcode >> 8) & 0xFF) == 0x6D || ((opcode >> 13) & 7) == 4; }

bool TimedDue(const Machine& m) { return m.timed.active != 0 && m.control.clk >= m.timed.dueTime; }

// Step 7; false when the run returns.
bool EndOfInstruction(Machine& m) {
  m.access.stopFlag = 0;
  // A branch to itself returns before PC, clock, trace and step count change, and ahead of a
  // pending stop.
  if (m.working.nextPc == m.control.instructionAddress) {
    m.control.stopCode = 9011;
    return false;
  }
  // Runs after the instruction has done its work, so a breakpoint here stops with PC already on
  // the next instruction. The result is read through the stop flag below.
  FetchCheck(m, m.control.instructionAddress);
  if (m.trace.on) {
    Trace& trace = m.trace;
    if (trace.nextSlot < 1 || trace.nextSlot > 256) trace.nextSlot = 1;
    trace.samples[trace.nextSlot - 1] = {m.control.instructionAddress, m.regs.acc, m.regs.ar[0], m.regs.ar[1]};
    // Slots count from 1 to 256 and wrap: 256 is followed by 1.
    trace.nextSlot = trace.nextSlot % 256 + 1;
    if (trace.count < std::numeric_limits<int32_t>::max()) trace.count += 1;
  }
  m.regs.pc = m.working.nextPc;
  m.regs.arp = m.working.nextArp;
  AddClock(m, 1);
  if (m.access.subcWait > 0) m.access.subcWait -= 1;
  if (m.access.stopFlag != 0) return false;
  // Marks the SUBC warning without returning, so that pending stops and error breaks below can
  // take precedence. If none of the checks returns first, the last line ends the run.
  if (m.control.stopCode == 6000) m.access.stopFlag = 6000;
  if (m.working.pendingStop != 0) {
    m.control.stopCode = m.working.pendingStop;
    return false;
  }
  if (m.breaks.errorFlags & m.breaks.errorBreakMask) {
    m.control.stopCode = 10400;
    return false;
  }
  if (m.breaks.stepCount > 0) {
    m.breaks.stepCount -= 1;
    if (m.breaks.stepCount == 0) {
      if (IsMultiply(m.control.opcode)) {
        // Grants one more step, so that stepping ends after the instruction that follows the
        // multiply.
        m.breaks.stepCount = 1;
      } else {
        m.control.stopCode = TimedDue(m) ? 10150 : 10000;
        if (m.access.stopFlag == 6000) m.control.stopCode = 6000;
        return false;
      }
    }
  }
  if (TimedDue(m)) {
    m.control.stopCode = 10150;
    return false;
  }
  return m.access.stopFlag != 6000;
}

}  // namespace

int32_t Run(Machine& m, const KeyHook& key) {
  if (m.control.stopCode == 2600 || m.control.stopCode == 2780) {
    // Completes the suspended input. Its indirect bits are examined here for the first time, so
    // this can still be refused.
    if (m.control.stopCode == 2600 && !Write(m, m.working.pageBase, m.regs.portValue)) return m.control.stopCode;
    if (!EndOfInstruction(m)) return m.control.stopCode;
  } else {
    // Clears the old 6000, which EndOfInstruction would otherwise take for a new warning.
    if (m.access.stopFlag == 6000) m.control.stopCode = 0;
    m.access.stopFlag = 0;
  }
  for (int64_t executed = 0;; ++executed) {
    // 1. Interrupt acceptance, after the instruction before.
    const int32_t before = m.control.opcode;
    // Looks at the previous opcode: the instruction after 0x7F82 or a multiply runs before an
    // interrupt is accepted. The mask drops any sign extension of the program word.
    if ((m.control.intf & 1) && !(m.control.intm & 1) && (before & 0xFFFF) != 0x7F82 && !IsMultiply(before)) {
      m.control.intf = 0;
      Push(m, m.regs.pc);
      m.regs.pc = 2;
      m.control.intm = 1;
    }
    // 2. The key, asked at the first instruction of a call and every 4096 after it.
    if (executed % kKeyPollInterval == 0) {
      if (key.pressed != nullptr && key.pressed(key.context)) m.keyFlag = 1;
      // A flag already set in the machine stops the run too, even without a hook. An interrupt
      // accepted just above stays accepted.
      if (m.keyFlag) {
        m.keyFlag = 0;
        m.control.stopCode = 5000;
        return 5000;
      }
    }
    // 3. and 4.
    if (m.control.clk >= 0x7FFFFFFE) m.control.clk = 0;
    // Guards the index into program memory, since returns and branch targets reach PC unchecked.
    if (m.regs.pc < 0 || m.regs.pc > 4095) {
      m.control.stopCode = 10496;
      return 10496;
    }
    m.control.opcode = m.program[m.regs.pc];
    m.control.previousInstructionAddress = m.control.instructionAddress;
    m.control.instructionAddress = m.regs.pc;
    // Defaults for a one-word instruction; handlers override them, and PC and ARP take the final
    // values at the end of the instruction.
    m.working.nextPc = m.regs.pc + 1;
    m.working.nextArp = m.regs.arp;
    m.working.pendingStop = 0;
    // 5. to 7.
    if (Execute(m) == Outcome::kReturned) return m.control.stopCode;
    if (!EndOfInstruction(m)) return m.control.stopCode;
  }
}

}  // namespace quarn::reference
