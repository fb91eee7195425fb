// The board's lines and its processor's slices. The engine is built for the simulator, whose stops
// (a port access, a branch to itself, an instruction it cannot execute) hand control to a person;
// here each stop is answered as the board's hardware would answer it and the run goes on.
#include "board/board.h"

#include "core/engine.h"

namespace quarn {
namespace {

// A processor that branches to itself for good, or cannot go on, spends two cycles per
// instruction it would have run, so the time keeps passing as it does on the board.
constexpr uint64_t kCyclesPerIdleInstruction = 2;
constexpr uint16_t kUnconditionalBranch = 0xF900;

// The engine looks for a key as a call begins and then every kKeyPollInterval instructions; the
// slice's budget of instructions is spent by the later looks.
struct SliceBudget {
  int64_t instructionsLeft = 0;
  bool firstLook = true;
};

bool SliceSpent(void* context) {
  SliceBudget& budget = *static_cast<SliceBudget*>(context);
  if (budget.firstLook) {
    budget.firstLook = false;
    return false;
  }
  budget.instructionsLeft -= kKeyPollInterval;
  return budget.instructionsLeft <= 0;
}

void ResetProcessor(Board& board) {
  Machine& m = board.machine;
  Reset(m);
  // The board's processor does not stop on error conditions: it has no one to report them to.
  m.breaks.errorBreakMask = 0;
  m.breaks.errorFlags = 0;
  m.breaks.stepCount = 0;
  m.breaks.count = 0;
  m.trace.on = 0;
  m.timed.active = 0;
}

// A branch to itself that nothing on the board can end: B to its own address.
bool BranchesForGood(const Machine& m) {
  const int32_t here = m.control.instructionAddress;
  return static_cast<uint16_t>(m.control.opcode) == kUnconditionalBranch && here < kProgramLast &&
         m.program[here + 1] == here;
}

}  // namespace

void PowerUpBoard(Board& board) {
  board = Board{};
  PowerUp(board.machine);
  board.machine.pins.mode = kMicroprocessorMode;
  board.machine.pins.bio = 1;
  ResetProcessor(board);
}

void WriteControlPort(Board& board, uint16_t port) {
  switch (port) {
    case kSetBioPort: board.bio = true; break;
    case kClearBioPort: board.bio = false; break;
    case kSetResetPort: board.reset = true; break;
    // Leaving reset starts the processor from word 0 with interrupts disabled.
    case kClearResetPort:
      if (board.reset) ResetProcessor(board);
      board.reset = false;
      break;
    case kSetHoldPort: board.hold = true; break;
    case kClearHoldPort: board.hold = false; break;
    case kSetInterruptPort: board.interruptLine = true; break;
    case kClearInterruptPort: board.interruptLine = false; break;
    default: break;
  }
  board.machine.pins.bio = board.bio ? 0 : 1;
}

bool BoardRunning(const Board& board) { return !board.reset && !board.hold; }

uint16_t ReadBoardWord(const Board& board, uint32_t address) {
  if (address >= kBoardWords) return kNoBoardWord;
  return static_cast<uint16_t>(board.machine.program[address]);
}

void WriteBoardWord(Board& board, uint32_t address, uint16_t word) {
  if (address >= kBoardWords) return;
  board.machine.program[address] = static_cast<int16_t>(word);
}

uint64_t RunBoardSlice(Board& board, int64_t instructions) {
  board.idle = false;
  if (!BoardRunning(board)) return 0;
  Machine& m = board.machine;
  SliceBudget budget{instructions, true};
  uint64_t cycles = 0;
  while (budget.instructionsLeft > 0) {
    m.control.clk = 0;
    budget.firstLook = true;
    const int32_t stop = Run(m, KeyHook{SliceSpent, &budget});
    cycles += static_cast<uint64_t>(m.control.clk);
    if (stop == kStopKeyPressed) break;
    // Every other stop ends an instruction or comes before one.
    budget.instructionsLeft -= 1;
    if (stop == kStopOutputPending && m.pins.portNumber == kBoardInterruptPort) {
      board.interruptLine = true;
      break;  // the OUT finishes in the next slice
    }
    if (stop == kStopInputPending) m.regs.portValue = 0;  // nothing drives the board's input ports
    if (stop == kStopBranchToSelf && !BranchesForGood(m)) {
      // A wait loop on a counter or a pin, taken once more; the engine stopped before the end of
      // the branch counted its last cycle.
      cycles += 1;
      continue;
    }
    if (stop == kStopBranchToSelf || stop == kStopIllegalOpcode || stop == kStopProgramAbove4095 ||
        stop == kStopBadIndirectBits || stop == kStopIncrementAndDecrement) {
      // Stuck where it is until reset: the rest of the slice passes idle.
      cycles += static_cast<uint64_t>(budget.instructionsLeft) * kCyclesPerIdleInstruction;
      board.idle = true;
      break;
    }
  }
  board.cycles += cycles;
  return cycles;
}

}  // namespace quarn
