// The run-wide record of quarnemu: the simulated processor and, beside it, the command interpreter's
// own state and the host resources (console, terminal watch, journal). Created once per session and
// passed by reference to every command; a test makes a fresh one for each session it plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "simulator/core/engine.h"
#include "simulator/core/machine.h"

namespace quarn {

struct Emulator {
  Machine machine;

  // The command interpreter.
  std::string command;          // the first six characters of the last command line, blank-padded
  bool singleStep = false;      // SS is stepping; cleared by "-" at the continue question
  bool stepsActive = false;     // an NB count is being run
  int32_t stepsCount = 0;       // the number typed at NB
  bool inputPending = false;    // "-" was answered to an IN request; the IN is still suspended
  bool traceRestart = false;    // the next run restarts the trace sample count
  bool memoryForward = true;    // stepping direction shared by RAM and ROM
  int32_t ramAddress = 0;       // where RAM last stopped
  int32_t romAddress = 0;       // where ROM last stopped

  // The load-file reader's address survives from one load to the next, so that a file of bare
  // data words continues where the previous file ended.
  int32_t loadAddress = 0;

  // Host side.
  Console console;
  bool lineOpen = false;        // the last line shown still waits for its line end (see Show)
  bool inputEnded = false;      // the console's input is exhausted: the session ends
  bool quit = false;            // Q or QUIT was given
  std::FILE* journal = nullptr; // every answer typed is copied here while it is open
  KeyWatch keys;
  // The key-press test of a run. Left empty it is the terminal's; a test or a fuzz target puts its
  // own here to stop a run where it chooses.
  KeyHook keyTest;
};

}  // namespace quarn
