// The run-wide record of quarnemu: the simulated processor and, beside it, the command interpreter's
// own state and the host resources (console, terminal watch, journal, trace file, command file and
// port files). Created once per session and passed by reference to every command; a test makes a
// fresh one for each session it plays.
#pragma once

#include <cstdint>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/textfile.h"
#include "core/engine.h"
#include "core/machine.h"
#include "simulator/execution_report.h"
#include "simulator/source_view.h"

namespace quarn {

inline constexpr int kPorts = 8;

// An input port's file is named by SI but opened only when an IN first needs it.
struct InputPort {
  std::string name;  // as typed; empty lists as NONE
  bool assigned = false;
  bool open = false;
  TextReader reader;
};

// An output port's file is written from its first OUT on, through a buffer that every stop empties,
// beside its name: it takes the old file's place when the port is closed (Q, the end of the
// session) or must show what it holds (RSI, a new name given by SO), so a failed write or a signal
// never costs the old file.
struct OutputPort {
  std::string name;
  bool assigned = false;
  OutputFile file;              // open (file.stream set): the values so far are in it
  bool failed = false;          // it could not be made or written: later OUTs are dropped
};

// A file of the chain of command files run since the console was last the command input.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

struct Emulator {
  Machine machine;

  // The command interpreter.
  std::string command;          // the first six characters of the last command line, blank-padded
  std::string commandOperand;   // what follows a command that takes one on its line (SRC name)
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
  KeyWatch keys;
  std::chrono::steady_clock::time_point lastKeyPoll{};
  // The key-press test of a run. Left empty it is the terminal's; a test or a fuzz target puts its
  // own here to stop a run where it chooses.
  KeyHook keyTest;

  // Record and replay. The journal and the trace file are written beside their names and take
  // their places when they are closed, so a failed write never costs the file of the same name.
  OutputFile journal;           // open while the journal is on: every answer typed is copied here
  OutputFile traceFile;         // named by the first STR, open until the session ends
  TextReader commandFile;       // the command input while its stream is open (EX)
  std::vector<FileIdentity> commandChain;
  bool commandAbandoned = false;  // the command file ended under a question: back to the prompt

  std::array<InputPort, kPorts> inputPorts;
  std::array<OutputPort, kPorts> outputPorts;

  SourceView source;  // --debug-info, or the load files' symbols
  ExecutionReports reports;  // --profile and --coverage
};

}  // namespace quarn
