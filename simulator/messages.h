// The simulator's own messages, the errors (">>> ERROR <<< ...") and the notices ("* * * ... * * *")
// that the commands and the run give: one row each in messages.cpp, in the order of the enum.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "simulator/emulator.h"

namespace quarn {

enum class SimulatorMessage : uint8_t {
  InvalidCommand,
  InvalidInput,            // a choice that is no choice of the question
  InvalidValue,            // a value that the value input or its target refuses
  ModeNotZeroOrOne,
  TooManyBreakpoints,
  TooManyPatternCharacters,
  ConditionAbove8,
  ErrorBreakpoint,
  CannotOpenFile,
  CommandFileAlreadyRunning,
  CommandFileComplete,
  FileNotCreated,          // {what} NOT CREATED: {why}
  FileNotWritten,          // {what} NOT WRITTEN: {why}
  FileNameTooLong,         // {the longest name}
  WrongInitialTag,         // {tag}
  LoadingProgram,          // {program name}
  PastProgramMemory,
  LoadFileUnreadable,
  StartingAddressChanged,
  NoPortData,              // {port number}
  OutputValue,             // {value}
  DebugInfoNotRead,        // {why}: the session goes on without it
  DebugInfoOlder,          // {file}: older than the load file just loaded
  DebugInfoDiffers,        // {file}, {address}: its word there is not the memory's
  NoSourceLine,            // {address}
  UnknownName,             // {name}
};

// The message as one line, each "{}" of its text filled with the next of `details`.
void ShowMessage(Emulator& emu, SimulatorMessage message,
                 std::initializer_list<std::string_view> details = {});

}  // namespace quarn
