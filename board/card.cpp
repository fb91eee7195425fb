// The plumbing between the bus's card slot and the board record.
#include "board/card.h"

namespace quarn {
namespace {

constexpr uint16_t kFirstPort = kSetBioPort;
constexpr uint16_t kLastPort = kSetInterruptPort;
// The window spans 32768 words but the board holds 4096, so byte offsets from 0x2000 up read as
// kNoBoardWord and writes there are lost.
constexpr uint32_t kWindowBytes = 0x10000;

Board& BoardOf(void* context) { return *static_cast<Board*>(context); }

void WritePort(void* context, uint16_t port, uint8_t) { WriteControlPort(BoardOf(context), port); }
uint8_t ReadPort(void*, uint16_t) { return 0xFF; }
// Halving the byte offset gives the word address: 0x246 is word 0x123, and so is the odd offset
// 0x247.
uint16_t ReadWord(void* context, uint32_t offset) { return ReadBoardWord(BoardOf(context), offset / 2); }
void WriteWord(void* context, uint32_t offset, uint16_t word) { WriteBoardWord(BoardOf(context), offset / 2, word); }
bool LineRaised(void* context) { return BoardOf(context).interruptLine; }

}  // namespace

void PlugBoard(PcBus& bus, Board& board) {
  bus.card = BusCard{kFirstPort, kLastPort, uint32_t{kBoardSegment} * 16, kWindowBytes, kBoardInterruptLine,
                     &board, WritePort, ReadPort, ReadWord, WriteWord, LineRaised};
  bus.cardPlugged = true;
}

uint64_t TimerTicksOfCycles(uint64_t cycles) {
  // In 64 bits the product with the tick rate would overflow after little more than four hours of
  // board time.
  const unsigned __int128 nanoseconds = static_cast<unsigned __int128>(cycles) * kNanosecondsPerCycle;
  return static_cast<uint64_t>(nanoseconds * kTimerTicksPerSecond / 1000000000u);
}

void AdvanceBoard(PcBus& bus, Board& board, int64_t instructions) {
  // Subtracting two running totals carries fractions over: two slices of 4 cycles give 0 ticks and
  // then 1, where converting each alone would give 0 twice.
  const uint64_t before = TimerTicksOfCycles(board.cycles);
  RunBoardSlice(board, instructions);
  AdvanceTicks(bus, TimerTicksOfCycles(board.cycles) - before);
}

}  // namespace quarn
