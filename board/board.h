// The processor board, modelled in software: a QUARN processor in microprocessor mode whose 4096
// words of program memory are also the PC's memory window, and four control lines (reset, hold,
// BIO, and the interrupt line to the PC). The processor runs only while reset and hold are both
// released, in slices that the PC's wait loop hands it between looks at the keyboard.
#pragma once

#include <cstdint>

#include "core/machine.h"

namespace quarn {

inline constexpr uint16_t kSetBioPort = 0x130;
inline constexpr uint16_t kSetResetPort = 0x132;
inline constexpr uint16_t kSetHoldPort = 0x134;
inline constexpr uint16_t kClearInterruptPort = 0x136;
inline constexpr uint16_t kClearBioPort = 0x138;
inline constexpr uint16_t kClearResetPort = 0x13A;
inline constexpr uint16_t kClearHoldPort = 0x13C;
inline constexpr uint16_t kSetInterruptPort = 0x13E;
inline constexpr int kBoardInterruptPort = 7;  // the processor's OUT to this port raises the line
inline constexpr int kBoardWords = 4096;
inline constexpr uint16_t kNoBoardWord = 0xFFFF;  // what a read beyond the board's memory gives
inline constexpr int kNanosecondsPerCycle = 200;

struct Board {
  Machine machine;            // machine.program is the board's memory
  bool reset = true;
  bool hold = true;
  bool bio = false;           // asserted: the processor's BIO pin is low
  bool interruptLine = false;
  uint64_t cycles = 0;        // instruction cycles run since power-up
  bool idle = false;          // the last slice found the processor unable to go on (a branch to itself)
};

void PowerUpBoard(Board& board);

// A write to one of the board's control ports; the port alone selects the action.
void WriteControlPort(Board& board, uint16_t port);

bool BoardRunning(const Board& board);

// Words beyond the board's memory read as kNoBoardWord, and writes to them are lost.
uint16_t ReadBoardWord(const Board& board, uint32_t address);
void WriteBoardWord(Board& board, uint32_t address, uint16_t word);

// Runs the processor for about `instructions` instructions while it may run; returns the cycles
// that passed. A slice ends early when the processor raises the interrupt line, so that the PC
// sees the interrupt as soon as it comes.
uint64_t RunBoardSlice(Board& board, int64_t instructions);

}  // namespace quarn
