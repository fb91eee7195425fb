// Runs whatever program and state the input describes, for a bounded number of calls, as a user can
// set them up through the simulator's commands: the engine must stop cleanly on any of it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/engine.h"
#include "core/machine.h"

namespace {

using namespace quarn;

// Enough for a loop of the program to go round many times and for the timed interrupt to come
// due; the stops that need an answer are rarely more than a few per input.
constexpr int32_t kInstructionBudget = 2048;
constexpr int kCalls = 8;

struct Reader {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  uint32_t Next32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | (at < size ? data[at++] : 0u);
    return value;
  }
  int32_t Word16() { return static_cast<int16_t>(static_cast<uint16_t>(Next32())); }
  int32_t Digit() { return static_cast<int32_t>(Next32() & 0xF); }
};

// The values the commands let a user type: eight hexadecimal digits for ACC, P and CLK, four for
// AR and T, one for the flags, twelve bits for PC and the stack.
void SetUpState(Machine& m, Reader& in) {
  m.regs.acc = static_cast<int32_t>(in.Next32());
  m.regs.p = static_cast<int32_t>(in.Next32());
  m.control.clk = static_cast<int32_t>(in.Next32());
  m.regs.ar = {in.Word16(), in.Word16()};
  m.regs.t = in.Word16();
  m.regs.arp = in.Digit();
  m.regs.dp = in.Digit();
  m.control.intf = in.Digit();
  m.control.intm = in.Digit();
  m.control.ovm = in.Digit();
  m.pins.bio = in.Digit();
  m.pins.mode = in.Digit() & 1;
  m.regs.pc = static_cast<int32_t>(in.Next32() & 0xFFF);
  for (int32_t& level : m.regs.stack) level = static_cast<int32_t>(in.Next32() & 0xFFF);
  m.breaks.errorBreakMask = static_cast<int32_t>(in.Next32() & 0xFF);
  m.trace.on = in.Digit() & 1;
  m.timed.active = in.Digit() & 1;
  m.timed.period = static_cast<int32_t>(in.Next32() & 0xFFFFFF);
  m.timed.dueTime = static_cast<int32_t>(in.Next32());
  m.breaks.count = static_cast<int32_t>(in.Next32() % (kBreakpointLimit + 1));
  for (int i = 0; i < m.breaks.count; ++i) {
    Breakpoint& entry = m.breaks.entries[i];
    entry.type = 1 + static_cast<int32_t>(in.Next32() % 5);
    entry.direction = entry.type == kBreakDataRange ? 1 + static_cast<int32_t>(in.Next32() % 3) : entry.type;
    entry.a = in.Word16();
    entry.b = in.Word16();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Machine m;
  PowerUp(m);
  Reader in{data, size};
  SetUpState(m, in);
  for (int address = 0; in.at < size; address = (address + 1) % kProgramWords) {
    m.program[address] = static_cast<int16_t>(in.Word16());
  }
  // The input's instructions are one budget that the calls share, each call taking what is left as
  // its step count, so a stop early in a call leaves the rest for the next. The stops are answered
  // as the simulator would answer them, or by moving PC somewhere that can be executed. Every call
  // indexes the breakpoints afresh, which costs far more than a short run, so the calls are few too.
  int32_t budget = kInstructionBudget;
  for (int call = 0; call < kCalls && budget > 0; ++call) {
    m.breaks.stepCount = budget;
    const int32_t stop = Run(m);
    // A step count left at 0 is no limit at all: the budget is spent.
    budget = m.breaks.stepCount;
    switch (stop) {
      case kStopInputPending: m.regs.portValue = call * 0x1111; break;
      case kStopTimedInterrupt:
        m.control.intf = 1;
        m.timed.dueTime =
            static_cast<int32_t>(static_cast<uint32_t>(m.control.clk) + static_cast<uint32_t>(m.timed.period));
        break;
      case kStopErrorBreak: m.breaks.errorFlags = 0; break;
      case kStopProgramAbove4095:
      case kStopIllegalOpcode:
      case kStopBadIndirectBits:
      case kStopIncrementAndDecrement:
      case kStopBranchToSelf:
      case kStopSubcWait: m.regs.pc = (m.regs.pc + 1) & kProgramLast; break;
      default: break;
    }
  }
  return 0;
}
