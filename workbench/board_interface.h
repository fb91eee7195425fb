// The workbench's side of the board: its memory through the window at segment 0xD000, the control
// ports, the interrupt handler and its flag, the timed run of Memory "Run    " and the zeroing of
// Memory "Clear  ".
#pragma once

#include <cstdint>
#include <string>

#include "workbench/desk.h"

namespace quarn {

// Board word a through the window: byte offset 2a, low byte first.
uint16_t PeekBoard(Desk& desk, uint32_t address);
void PokeBoard(Desk& desk, uint32_t address, uint16_t word);

// Unmasks the second interrupt controller and puts AnswerBoardInterrupt on vector 0x77, keeping
// the old handler.
void InstallBoardInterrupt(Desk& desk);
// Gives vector 0x77 back the handler it had before.
void ReleaseBoardInterrupt(Desk& desk);
// The board interrupt's handler: the flag, the line cleared, both controllers told it is over.
void AnswerBoardInterrupt(Desk& desk);

// Reset and hold asserted: the processor stops and its memory belongs to the PC.
void BoardStop(Desk& desk);
// Hold and then reset released: the processor runs from word 0.
void BoardStart(Desk& desk);

// Steps 2 to 8 of a timed run: the timer, the board started, the wait for its interrupt or a key,
// the time shown at column 3 of row 21, the board stopped. Returns the ticks counted, however many
// times the timer's 16-bit count went round meanwhile.
uint64_t TimedRun(Desk& desk);
// Memory "Run    ": the prompt at column 5 of row 21, then the timed run.
void RunBoard(Desk& desk);

// The elapsed time in exponent form: blank or "-", a digit, ".", a digit, "E", sign, four digits.
std::string TimeText(uint64_t ticks);

// Memory "Clear  ": words 0x800 to 0xFFF zeroed, the view back at address 0.
void ClearBoardMemory(Desk& desk);

}  // namespace quarn
