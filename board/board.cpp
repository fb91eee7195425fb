// The board's lines and its processor's slices. The engine is built for the simulator, whose stops
// (a port access, a branch to itself, an instruction it cannot execute) hand control to a person;
// here each stop is answered as the board's hardware would answer it and the run goes on.
#include "board/board.h"

#include "simulator/core/engine.h"

namespace quarn {
namespace {

// A processor that branches to itself, or cannot go on, spends two cycles per instruction it
// would have run, so the time keeps passing as it does on the board.
constexpr uint64_t kCyclesPerIdleInstruction = 2;

// The engine looks for a key every kKeyPollInterval instructions; the slice is counted in looks.
struct SliceBudget {
  int64_t looksLeft = 0;
  int64_t looksTaken = 0;
};

bool SliceSpent(void* context) {
  SliceBudget& budget = *static_cast<SliceBudget*>(context);
  ++budget.looksTaken;
  return --budget.looksLeft < 0;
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
  const int64_t looks = instructions / kKeyPollInterval + 1;
  SliceBudget budget{looks, 0};
  uint64_t cycles = 0;
  while (budget.looksLeft >= 0) {
    m.control.clk = 0;
    const int32_t stop = Run(m, KeyHook{SliceSpent, &budget});
    cycles += static_cast<uint64_t>(m.control.clk);
    switch (stop) {
      case kStopKeyPressed: break;  // the slice is spent
      case kStopInputPending:
        m.regs.portValue = 0;  // nothing drives the board's input ports
        continue;
      case kStopOutputPending:
        if (m.pins.portNumber == kBoardInterruptPort) {
          board.interruptLine = true;
          board.cycles += cycles;
          return cycles;  // the OUT finishes at the next slice
        }
        continue;
      case kStopBranchToSelf:
      case kStopIllegalOpcode:
      case kStopProgramAbove4095:
      case kStopBadIndirectBits:
      case kStopIncrementAndDecrement: {
        // Stuck where it is until reset: the rest of the slice passes idle.
        const int64_t ran = budget.looksTaken * kKeyPollInterval;
        const int64_t idle = instructions > ran ? instructions - ran : 0;
        cycles += static_cast<uint64_t>(idle) * kCyclesPerIdleInstruction;
        board.idle = true;
        budget.looksLeft = -1;
        break;
      }
      default: continue;  // a warning the simulator shows; the instruction has completed
    }
    break;
  }
  board.cycles += cycles;
  return cycles;
}

}  // namespace quarn
