// NB, R, SS and RS: the engine called with the key watch around it, and each stop code turned into
// its message, its port transfer or its next call.
#include "simulator/runcontrol.h"

#include <chrono>
#include <string>

#include "core/engine.h"
#include "simulator/dialogue.h"
#include "simulator/messages.h"
#include "simulator/ports.h"
#include "simulator/source_display.h"
#include "simulator/status.h"
#include "simulator/timed_interrupt.h"

namespace quarn {
namespace {

// What the interpreter does once it has reacted to a stop.
enum class Next {
  Prompt,       // back to the command loop
  EngineAgain,  // call the engine again at once
  StepAgain,    // another single step, as SS does it
};

// The engine asks at every call, and a loop of port transfers calls it once per word; the terminal
// is asked at most once a millisecond, which no typist can tell from at once.
bool TerminalKeyPressed(void* context) {
  Emulator& emu = *static_cast<Emulator*>(context);
  auto now = std::chrono::steady_clock::now();
  if (now - emu.lastKeyPoll < std::chrono::milliseconds(1)) return false;
  emu.lastKeyPoll = now;
  return KeyPressed(emu.keys);
}

// The terminal stays in its watching mode from one call to the next while the run goes on without
// a word on the screen (port files, timed interrupts), and is given back before anything is shown
// (see Show) and when the run ends.
int32_t CallEngine(Emulator& emu) {
  FinishLine(emu);
  // Counted for the reports when they were asked for; the engine's own path otherwise.
  const auto run = [&emu](const KeyHook& key) {
    return emu.reports.counts != nullptr ? Run(emu.machine, key, *emu.reports.counts) : Run(emu.machine, key);
  };
  if (emu.keyTest.pressed != nullptr) return run(emu.keyTest);
  // Only a terminal can have a key waiting; asking anything else costs a system call per call.
  if (!emu.console.inputIsTerminal) return run({});
  BeginKeyWatch(emu.keys, emu.console.in);
  return run(KeyHook{TerminalKeyPressed, &emu});
}

// What ends every run, however it ended: the terminal given back and the port files up to date.
void EndRun(Emulator& emu) {
  EndKeyWatch(emu.keys);
  FlushOutputPorts(emu);
  RefreshReportFiles(emu.reports, emu.source);
}

// The run goes on one instruction at a time, as after SS.
void StepFromHere(Emulator& emu) {
  emu.singleStep = true;
  emu.machine.breaks.stepCount = 1;
}

// The console's answer to an IN: a value (blank is 0), or "-" to leave the IN suspended; false
// while it stays suspended. An answer that is no value finishes the IN with 0 and the run pauses
// after it, as when a port file gives no word.
bool ReadInputWord(Emulator& emu, std::string_view prompt) {
  Machine& m = emu.machine;
  m.regs.portValue = 0;
  Show(emu, "");
  Show(emu, prompt);
  ValueAnswer answer = ReadValue(emu, 4);
  if (answer.status == kValueEnd) return false;
  if (answer.status == kValueMinus) {
    emu.inputPending = true;
    return false;
  }
  emu.inputPending = false;
  if (answer.status == kValueInvalid) StepFromHere(emu);
  else if (answer.given) m.regs.portValue = answer.value;
  return true;
}

Next GoOn(const Emulator& emu) { return emu.singleStep ? Next::StepAgain : Next::EngineAgain; }

Next ObtainInputWord(Emulator& emu) {
  int port = emu.machine.pins.portNumber & (kPorts - 1);
  if (emu.inputPorts[static_cast<std::size_t>(port)].assigned) {
    // A file that gives no word still finishes the IN, with 0, and the run pauses after it.
    return ReadInputPort(emu, port) ? GoOn(emu) : Next::StepAgain;
  }
  FlushOutputPorts(emu);
  ShowStopStatus(emu);
  if (!ReadInputWord(emu, "ENTER INPUT VALUE (IN HEX) OR \"-\" TO RETURN TO   MAIN")) return Next::Prompt;
  return GoOn(emu);
}

Next DeliverOutputWord(Emulator& emu) {
  int port = emu.machine.pins.portNumber & (kPorts - 1);
  if (emu.outputPorts[static_cast<std::size_t>(port)].assigned) WriteOutputPort(emu, port);
  else ShowMessage(emu, SimulatorMessage::OutputValue, {HexField(emu.machine.regs.portValue, 4)});
  return GoOn(emu);
}

// The question after each single step; only a blank or "-" is an answer.
Next AskToContinue(Emulator& emu) {
  for (;;) {
    Show(emu, "");
    Show(emu, "ENTER <CR> TO CONTINUE");
    Show(emu, "      \"-\" TO RETURN TO MAIN");
    std::optional<std::string> line = ReadAnswer(emu, kConsoleLineLength, false);
    if (!line) return Next::Prompt;
    char answer = line->empty() ? ' ' : line->front();
    CopyToJournal(emu, std::string(1, answer));
    if (answer == ' ') return Next::StepAgain;
    if (answer == '-') {
      emu.singleStep = false;
      return Next::Prompt;
    }
    ShowMessage(emu, SimulatorMessage::InvalidCommand);
  }
}

Next StepsExpired(Emulator& emu) {
  if (emu.singleStep) {
    ShowStopStatus(emu);
    return AskToContinue(emu);
  }
  if (emu.stepsActive) {
    Show(emu, ">>> \"STEPS\" HAVE EXPIRED <<<");
    ShowStopStatus(emu);
    emu.stepsActive = false;
    emu.stepsCount = 0;
    return Next::Prompt;
  }
  ShowStopStatus(emu);
  return Next::Prompt;
}

Next StatusAndMessage(Emulator& emu, std::string_view message) {
  ShowStopStatus(emu);
  Show(emu, message);
  return Next::Prompt;
}

Next StatusAndBreakpoint(Emulator& emu, std::initializer_list<std::string_view> message) {
  ShowStopStatus(emu);
  Show(emu, "");
  Show(emu, message);
  return Next::Prompt;
}

Next ErrorBreak(Emulator& emu) {
  Machine& m = emu.machine;
  ShowStopStatus(emu);
  Show(emu, "");
  ShowMessage(emu, SimulatorMessage::ErrorBreakpoint);
  for (const ErrorCondition& condition : kErrorConditionRows)
    if ((m.breaks.errorFlags & condition.bit) != 0) Show(emu, {"    ", condition.name});
  m.breaks.errorFlags = 0;
  emu.singleStep = false;
  m.breaks.stepCount = 0;
  return Next::Prompt;
}

constexpr std::string_view kSubcMessage =
    ">>> WARNING -- NEGATIVE OPERANDS NOT ALLOWED FOR SUBC <<<";

// A request due on the instruction that used up the last step takes the place of the steps' own
// stop, so the run stops as that stop would have stopped it.
Next TimedInterruptDueNow(Emulator& emu, bool stepsRanOut) {
  Machine& m = emu.machine;
  RequestTimedInterrupt(m);
  if (m.access.stopFlag == kSubcWarning) return StatusAndMessage(emu, kSubcMessage);
  if (emu.singleStep || stepsRanOut) return StepsExpired(emu);
  return Next::EngineAgain;
}

Next React(Emulator& emu, int32_t stop, bool stepsRanOut) {
  switch (stop) {
    case kStopInputPending: return ObtainInputWord(emu);
    case kStopOutputPending: return DeliverOutputWord(emu);
    case kStopIllegalOpcode: return StatusAndMessage(emu, ">>> ILLEGAL OPCODE <<<");
    case kStopBranchToSelf: return StatusAndMessage(emu, ">>> BRANCHING TO SELF <<<");
    case kStopSubcNegative: return StatusAndMessage(emu, kSubcMessage);
    case kStopStepsExpired: return StepsExpired(emu);
    case kStopTimedInterrupt: return TimedInterruptDueNow(emu, stepsRanOut);
    case kStopFetchAbove1535:
      return StatusAndMessage(emu, ">>> ADDRESSED BEYOND END OF 1536 WORD PRG ROM <<<");
    case kStopDataAbove143:
      return StatusAndMessage(emu, ">>> ADDRESSED BEYOND END OF 144 WORD DATA RAM <<<");
    case kStopErrorBreak: return ErrorBreak(emu);
    case kStopProgramAbove4095:
      return StatusAndMessage(emu, ">>> ADDRESSED BEYOND END OF 4096 WORD PRG ROM <<<");
    default: break;
  }
  if (stop < kStopStepsExpired) {
    ShowStopStatus(emu);
    Show(emu, {"STOPCD = ", DecimalField(stop, 6)});
    return Next::Prompt;
  }
  std::string number = DecimalField(stop % 1000, 2);
  if (stop > kStopDataBreakpoint)
    return StatusAndBreakpoint(emu, {">>> DATA RAM BREAKPOINT # ", number, " <<<"});
  if (stop > kStopProgramBreakpoint)
    return StatusAndBreakpoint(emu, {">>> PROGRAM ROM BREAKPOINT # ", number, " <<<"});
  if (stop > kStopInstructionBreakpoint)
    return StatusAndBreakpoint(emu, {">>> INSTRUCTION ACQUISITION BREAK POINT # ", number, "     <<<"});
  ShowStopStatus(emu);
  return Next::Prompt;
}

// What every R, C and SS does before the engine runs; false when the run cannot start.
bool PrepareRun(Emulator& emu) {
  if (emu.traceRestart) {
    emu.machine.trace.count = 0;
    emu.traceRestart = false;
  }
  if (emu.inputPending &&
      !ReadInputWord(emu, "ENTER INPUT VALUE (IN HEX) OR \"-\" TO RETURN TO       MAIN"))
    return false;
  if (emu.stepsCount > 0) emu.stepsActive = true;
  return true;
}

void RunUntilPrompt(Emulator& emu) {
  for (;;) {
    if (!PrepareRun(emu)) return;
    Next next;
    do {
      const bool counting = emu.machine.breaks.stepCount > 0;
      const int32_t stop = CallEngine(emu);
      next = React(emu, stop, counting && emu.machine.breaks.stepCount == 0);
    } while (next == Next::EngineAgain && !Abandoned(emu));
    if (next != Next::StepAgain || Abandoned(emu)) return;
    StepFromHere(emu);
  }
}

}  // namespace

void StepsCommand(Emulator& emu) {
  Show(emu, "");
  Show(emu, "ENTER NUMBER OF INSTRUCTIONS TILL BREAK");
  if (ReadValueInto(emu, emu.stepsCount, 5, ValueForm::Count) == kValueEnd) return;
  emu.machine.breaks.stepCount = emu.stepsCount;
}

void RunCommand(Emulator& emu) {
  RunUntilPrompt(emu);
  EndRun(emu);
}

void SingleStepCommand(Emulator& emu) {
  emu.singleStep = true;
  emu.machine.breaks.stepCount = 1;
  RunUntilPrompt(emu);
  EndRun(emu);
}

void ResetCommand(Emulator& emu) {
  Show(emu, "");
  Reset(emu.machine);
  // Reset abandons a suspended IN, so there is no longer an input to ask for.
  emu.inputPending = false;
}

}  // namespace quarn
