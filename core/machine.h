// The whole simulated QUARN processor as one plain record: registers, flags, memories, the engine's
// bookkeeping blocks, the breakpoint table and the trace ring. It holds no pointers and no host
// resources, so a reset is a few assignments and a snapshot is a copy; files and the terminal live
// beside it in the program that drives the engine.
//
// Every field is a 32-bit signed integer, as the processor's own bookkeeping kept them; the
// architectural width is enforced by whatever writes the field. Memory words are 16-bit signed.
// The one-bit fields (ARP, DP, INTF, INTM, OVM, BIO) are read by their bit 0 wherever the engine
// uses them, so a stray value typed into one can never make an address outside the memories.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarn {

inline constexpr int kDataWords = 256;        // what direct and indirect addressing can form
inline constexpr int kDataRamWords = 144;     // the processor's real RAM: 0x00 to 0x8F
inline constexpr int kDataRamLast = 0x8F;
inline constexpr int kProgramWords = 4096;
inline constexpr int kProgramLast = 0xFFF;
inline constexpr int kChipRomWords = 1536;    // on-chip ROM in microcomputer mode: 0 to 0x5FF
inline constexpr int kChipRomLast = 0x5FF;
inline constexpr int kStackLevels = 4;
inline constexpr int kBreakpointLimit = 20;
inline constexpr int kTraceSlots = 256;
inline constexpr int kInterruptVector = 2;
inline constexpr int32_t kClockLimit = 0x7FFFFFFE;  // CLK restarts from 0 before an instruction at this

inline constexpr int32_t kMicroprocessorMode = 0;
inline constexpr int32_t kMicrocomputerMode = 1;

// The eight error conditions, as bit values shared by the error flags and the error-break mask.
// Condition n (1 to 8) is bit value 1 << (n - 1).
inline constexpr int32_t kErrorStackOverflow = 1;
inline constexpr int32_t kErrorStackUnderflow = 2;
inline constexpr int32_t kErrorArOverflow = 4;
inline constexpr int32_t kErrorArUnderflow = 8;
inline constexpr int32_t kErrorMpy8000 = 16;
inline constexpr int32_t kErrorAccOverflow = 32;  // this bit is the OV flag itself
inline constexpr int32_t kErrorProgramAbove1535 = 64;
inline constexpr int32_t kErrorTableWriteIntoRom = 128;
inline constexpr int32_t kPowerUpErrorBreakMask = kErrorMpy8000 | kErrorTableWriteIntoRom;  // 0x90

inline constexpr int kErrorConditions = 8;
// Each condition with the name under which an error break lists it, in the order of the listing.
struct ErrorCondition {
  int32_t bit;
  std::string_view name;
};
inline constexpr std::array<ErrorCondition, kErrorConditions> kErrorConditionRows = {{
    {kErrorStackOverflow, "STACK OVERFLOW"},
    {kErrorStackUnderflow, "STACK UNDERFLOW"},
    {kErrorArOverflow, "AR OVERFLOW"},
    {kErrorArUnderflow, "AR UNDERFLOW"},
    {kErrorMpy8000, "MPY 8000 X 8000"},
    {kErrorAccOverflow, "ACC OVERFLOW"},
    {kErrorProgramAbove1535, "PROGRAM MEMORY ADDRESS >1535"},
    {kErrorTableWriteIntoRom, "ATTEMPTED TBL WRITE INTO CHIP ROM"},
}};
// Condition n is the n-th row: the listing's order is the order of the bits.
constexpr bool ErrorConditionsInBitOrder() {
  for (int index = 0; index < kErrorConditions; ++index)
    if (kErrorConditionRows[static_cast<std::size_t>(index)].bit != (1 << index)) return false;
  return true;
}
static_assert(ErrorConditionsInBitOrder());

struct Registers {
  int32_t acc = 0;                     // 32-bit two's complement
  int32_t arp = 0;                     // 0 or 1: selects ar[0] or ar[1]
  std::array<int32_t, 2> ar{};         // AR0, AR1: 16-bit unsigned; low 8 bits address, low 9 count
  int32_t dp = 0;                      // data page, 0 or 1
  int32_t p = 0;                       // product, 32-bit
  int32_t pc = 0;                      // 0 to 4095 when valid; a branch can put anything here
  std::array<int32_t, kStackLevels> stack{};  // stack[0] is STK1, the top
  int32_t t = 0;                       // multiplicand, 16-bit signed held sign-extended
  int32_t portValue = 0;               // the word moved by a pending IN or OUT, sign-extended
};

struct Control {
  int32_t clk = 0;    // instruction cycles; restarts from 0 before it can reach 0x7FFFFFFE
  int32_t intf = 0;   // 1 = an interrupt is pending
  int32_t intm = 0;   // 1 = interrupts disabled
  int32_t ovm = 0;    // 1 = accumulator results saturate
  int32_t stopCode = 0;  // why the engine last returned; 2600 and 2780 also mark a suspended IN/OUT
  int32_t opcode = 0;    // the word last fetched, sign-extended
  int32_t instructionAddress = 0;
  int32_t previousInstructionAddress = 0;
};

struct Pins {
  int32_t bio = 1;         // BIOZ branches when this is 0
  int32_t portNumber = 0;  // 0 to 7, of the pending IN or OUT
  int32_t mode = kMicroprocessorMode;
};

// The engine's record of the current data or program access and of the stack. Value, address and
// kind of a data or program access are recorded whenever a check examines one: for an access beyond
// the RAM, a table transfer, or any access while breakpoints are set.
struct Access {
  int32_t value = 0;       // word read or written, or address pushed or popped
  int32_t address = 0;
  int32_t kind = 0;        // 0 read / push, 1 write / pop
  int32_t stopFlag = 0;    // non-zero once a check set a stop code; kSubcWarning marks SUBC's warning
  int32_t stackDepth = 0;  // levels in use, 0 to 4
  int32_t subcWait = 0;    // 2 after SUBC, counted down after every completed instruction
};

inline constexpr int32_t kAccessRead = 0;
inline constexpr int32_t kAccessWrite = 1;
inline constexpr int32_t kSubcWarning = 6000;  // stop-flag value; equal to the stop code it marks

struct TimedInterrupt {
  int32_t period = 0;       // clock cycles between requests
  int32_t repeatCount = 0;  // requests still to make
  int32_t dueTime = 0;      // CLK value of the next request
  int32_t active = 0;
};

struct TraceSample {
  int32_t pc = 0;  // address of the executed instruction
  int32_t acc = 0;
  int32_t ar0 = 0;
  int32_t ar1 = 0;
};

struct Trace {
  int32_t on = 0;
  int32_t count = 0;     // samples taken since the interpreter last restarted the count
  int32_t nextSlot = 1;  // 1 to 256; samples[nextSlot - 1] is written next
  std::array<TraceSample, kTraceSlots> samples{};
};

// Breakpoint types; the direction of a type 3 entry says which data accesses it covers.
inline constexpr int32_t kBreakDataPattern = 1;     // BDP: matches the data word, read or write
inline constexpr int32_t kBreakProgramPattern = 2;  // BPP: matches the word of a table transfer
inline constexpr int32_t kBreakDataRange = 3;       // BDR, BDW, BDRW
inline constexpr int32_t kBreakProgramRange = 4;    // BPR: table-transfer address
inline constexpr int32_t kBreakInstruction = 5;     // BIAQ: instruction address
inline constexpr int32_t kDirectionRead = 1;
inline constexpr int32_t kDirectionWrite = 2;
inline constexpr int32_t kDirectionReadWrite = 3;

inline constexpr int kPatternLength = 16;

struct Breakpoint {
  int32_t a = 0;          // pattern (types 1, 2) or first address (3, 4, 5)
  int32_t b = 0;          // compared-bits mask (types 1, 2) or last address (3, 4, 5)
  int32_t direction = 0;  // 1 read, 2 write, 3 both for type 3; equal to the type otherwise
  int32_t type = 0;
  // The sixteen characters typed for a data pattern and for a program pattern, kept apart so that
  // each command shows what was typed for its own kind.
  std::array<char, kPatternLength> dataPatternText{};
  std::array<char, kPatternLength> programPatternText{};
};

// The table rearranged for the checks, derived from it at the start of every call of the engine so
// that an access costs a look-up instead of a walk of twenty entries. It is a cache of the table,
// never read outside a run; it gives the same first match as a walk of the table in order.
//
// The data entries are sets with entry n as bit n - 1, so that the first match among ranges and
// patterns together is the lowest bit of one union. A pattern compares a whole word, which is split
// into its two bytes: it matches when both bytes match, and the high byte also carries the sign
// that the compare sees in bits 31 to 16.
static_assert(kBreakpointLimit <= 32, "an entry set is one 32-bit word");

struct BreakpointIndex {
  // Range entries covering a read or a write of each data address.
  std::array<uint32_t, kDataWords> dataReadEntries{};
  std::array<uint32_t, kDataWords> dataWriteEntries{};
  // Pattern entries that a word's high byte, and its low byte, would match.
  std::array<uint32_t, 256> patternsByHighByte{};
  std::array<uint32_t, 256> patternsByLowByte{};
  // Number of the first instruction-address entry covering each program address, 0 for none.
  std::array<uint8_t, kProgramWords> firstInstruction{};
  int32_t programEntries = 0;  // some entry watches table transfers
  int32_t dataPatternEntries = 0;  // some entry compares data words
};

struct Breakpoints {
  int32_t count = 0;  // entries 1 to count are live; entry n is entries[n - 1]
  std::array<Breakpoint, kBreakpointLimit> entries{};
  int32_t errorBreakMask = kPowerUpErrorBreakMask;
  int32_t errorFlags = 0;
  int32_t stepCount = 0;  // instructions still to execute before stop 10000; 0 = no limit
  BreakpointIndex index;
};

// The working values of the current instruction. They outlive a return of the engine so that a
// suspended IN or OUT can be finished by the next call.
struct Working {
  int32_t pageBase = 0;     // DP * 128 as a suspended IN started; its address is formed with it
  // Set by the instructions that transfer control; for the others the engine writes the word after
  // them here only where it is read: by the full end of instruction and by a suspended IN or OUT.
  int32_t nextPc = 0;
  int32_t nextArp = 0;      // equal to ARP whenever an instruction starts
  int32_t pendingStop = 0;  // a check's stop code, acted on at the end of the instruction
  // The highest data address an access may name without the data-access check looking further:
  // the last RAM word, or -1 while breakpoints are set. Fixed by the engine at the start of a run.
  int32_t uncheckedDataLast = kDataRamLast;
};

// Program memory decoded for the engine, one record per word: which handler runs the word and the
// operands it takes, worked out once instead of at every fetch. It is a cache of program memory,
// checked against it before the engine's first fast instruction of a call (whoever wrote the memory
// in between: the loader, the memory commands, the board's window) and dropped word by word as TBLW
// writes. Handler 0 means "decode me first".
struct DecodedWord {
  uint8_t handler = 0;
  uint8_t shift = 0;    // left shift of the operand or the accumulator; the AR number of LAR, SAR, LARK
  int8_t step = 0;      // indirect addressing: -1, 0 or +1 to the selected AR
  int8_t keepArp = 0;   // indirect addressing: all ones when the ARP stays, else 0 ...
  uint8_t newArp = 0;   // ... and the ARP the word selects
  uint8_t padding = 0;  // keeps a record at eight bytes
  int16_t value = 0;    // direct address within the page, the word's constant, or a branch target
};

struct DecodedProgram {
  std::array<int16_t, kProgramWords> words{};  // program memory as the records last saw it
  std::array<DecodedWord, kProgramWords> records{};
};

struct Machine {
  Registers regs;
  Control control;
  Pins pins;
  Access access;
  TimedInterrupt timed;
  Trace trace;
  Breakpoints breaks;
  Working working;
  int32_t keyFlag = 0;  // set by the engine when the key-press hook reported a key
  std::array<int16_t, kDataWords> data{};
  std::array<int16_t, kProgramWords> program{};
  DecodedProgram decoded;
};

// Every field to its power-up value and both memories cleared. Call it before the mode is chosen;
// the mode is then set in m.pins.mode.
void PowerUp(Machine& m);

// The reset command: PC, instruction address and opcode to 0, interrupts disabled and pending
// interrupt cleared, stop code 0 (which abandons a suspended IN or OUT). Nothing else changes.
void Reset(Machine& m);

// OV is bit value 32 of the error flags, not a field of its own.
inline bool Overflow(const Machine& m) { return (m.breaks.errorFlags & kErrorAccOverflow) != 0; }
void SetOverflow(Machine& m, bool on);

// The 16-bit status image that SST stores: 0x1EFE with OV, OVM, INTM, ARP and DP in bits 15, 14,
// 13, 8 and 0.
int32_t PackStatus(const Machine& m);
// The LST direction: those five fields from the word, the other bits ignored.
void UnpackStatus(Machine& m, int32_t word);

// Reading a memory word sign-extends it, as every instruction that uses one expects.
inline int32_t DataWord(const Machine& m, int address) { return m.data[address]; }
inline int32_t ProgramWord(const Machine& m, int address) { return m.program[address]; }

}  // namespace quarn
