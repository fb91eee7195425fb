// The instruction cycle step by step on the record: every stop rule in its order, nothing kept in
// hand. It is the engine's fallback for whatever its fast handlers leave out (rare instructions,
// pending interrupts, the SUBC wait, every end of instruction that something may stop), and the
// plain path that the engine is checked against.
#pragma once

#include <cstdint>

#include "core/engine.h"
#include "core/execution_counts.h"
#include "core/machine.h"

namespace quarn {

// The key test of the cycle, made when the countdown runs out; true when the run stops on it.
bool KeyStops(Machine& m, const KeyHook& key, int& untilKeyPoll);

// One whole cycle: interrupt acceptance, the key test, the clock limit, the fetch, the instruction
// and its end of instruction. False when the run stops, with the stop code set.
bool PlainInstruction(Machine& m, const KeyHook& key, int& untilKeyPoll);

// The end of a completed instruction whose body left PC at itself and its successor in the next
// PC. False when the run stops here. The order of the tests is the order in which competing stops win.
bool EndOfInstruction(Machine& m);

// A pending stop belongs to the instruction that noted it, and is dropped after its end.
void ClearPendingStop(Machine& m);

// What a call does before its first cycle: finishes a suspended IN or OUT, or clears the stop left
// by the last call. False when the run stops already.
bool BeginRun(Machine& m);

// The trace ring's sample of the instruction at `address`, taken at its end.
void RecordTraceSample(Machine& m, int32_t address, int32_t acc);

// Runs with nothing but the plain path: what the engine must match instruction for instruction.
int32_t RunStepByStep(Machine& m, const KeyHook& key = {});

// The same for a counted run: BeginRun, and one whole cycle, counted; an interrupt the cycle takes
// is a call from where it struck, made before the handler's first instruction counts.
bool CountedBeginRun(Machine& m, ExecutionCounts& counts);
bool CountedPlainInstruction(Machine& m, const KeyHook& key, int& untilKeyPoll, ExecutionCounts& counts);
// What the counted engine must match, in its machine and in its counts.
int32_t RunStepByStep(Machine& m, const KeyHook& key, ExecutionCounts& counts);

}  // namespace quarn
