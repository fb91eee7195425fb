// The board as a card in the PC: its control ports 0x130 to 0x13E, its memory window at segment
// 0xD000 (board word a at byte offset 2a, low byte first), its interrupt on the second controller's
// last line, and its simulated time driving the PC's timer.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "pc/pc_bus.h"

namespace quarn {

inline constexpr uint16_t kBoardSegment = 0xD000;
inline constexpr int kBoardInterruptLine = 7;  // vector 0x77
inline constexpr uint64_t kTimerTicksPerSecond = 1193180;

// The board stays where it is: the bus keeps its address.
void PlugBoard(PcBus& bus, Board& board);

// One slice of the board's run, its time passed on to the PC's timer.
void AdvanceBoard(PcBus& bus, Board& board, int64_t instructions);

// Timer ticks in a number of board cycles, counted from power-up so that no fraction is lost.
uint64_t TimerTicksOfCycles(uint64_t cycles);

}  // namespace quarn
