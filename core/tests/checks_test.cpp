// The breakpoint and limit checks, and the order in which competing stops win at the end of an
// instruction; also the key hook, the trace sample, the clock limit and the timed-interrupt test.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/tests/core_fixture.h"

namespace quarn {
namespace {

using testing::MachineWith;
using testing::Step;

void AddBreakpoint(Machine& m, int32_t type, int32_t direction, int32_t a, int32_t b) {
  Breakpoint& entry = m.breaks.entries[m.breaks.count++];
  entry.type = type;
  entry.direction = direction;
  entry.a = a;
  entry.b = b;
}

TEST(CoreChecks, DataRangeBreakpointsByDirection) {
  struct Case {
    const char* name;
    int32_t direction;
    bool stopsOnRead;
    bool stopsOnWrite;
  };
  const Case cases[] = {{"BDR", kDirectionRead, true, false},
                        {"BDW", kDirectionWrite, false, true},
                        {"BDRW", kDirectionReadWrite, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine read = MachineWith({0x2010});   // LAC >10
    Machine write = MachineWith({0x5010});  // SACL >10
    for (Machine* m : {&read, &write}) AddBreakpoint(*m, kBreakDataRange, c.direction, 0x10, 0x10);
    EXPECT_EQ(Step(read), c.stopsOnRead ? kStopDataBreakpoint + 1 : kStopStepsExpired);
    EXPECT_EQ(Step(write), c.stopsOnWrite ? kStopDataBreakpoint + 1 : kStopStepsExpired);
    EXPECT_EQ(read.regs.pc, 1) << "the instruction completes before the stop";
  }
}

TEST(CoreChecks, DataPatternMatchesTheWordReadOrWritten) {
  struct Case {
    uint16_t word;
    int32_t acc;
    int32_t memory;
    bool stops;
  };
  const Case cases[] = {
      {0x2005, 0, 3, true},   // LAC of an odd word
      {0x2005, 0, 2, false},  // LAC of an even word
      {0x5005, 5, 2, true},   // SACL of an odd word
      {0x5005, 4, 3, false},  // SACL of an even word: the old contents do not count
  };
  for (const Case& c : cases) {
    Machine m = MachineWith({c.word});
    AddBreakpoint(m, kBreakDataPattern, kBreakDataPattern, 0x0001, 0x0001);  // XXXXXXXXXXXXXXX1
    m.regs.acc = c.acc;
    m.data[5] = static_cast<int16_t>(c.memory);
    EXPECT_EQ(Step(m), c.stops ? kStopDataBreakpoint + 1 : kStopStepsExpired) << c.word << " " << c.memory;
  }
}

// A pattern compares the whole word as read, sign-extended, so bits of the mask above bit 15 see the
// sign; the high byte and the low byte must both match.
TEST(CoreChecks, DataPatternComparesBothBytesAndTheSign) {
  struct Case {
    int32_t pattern;
    int32_t mask;
    int16_t memory;
    bool stops;
  };
  const Case cases[] = {
      {0x1200, 0xFF00, 0x12AB, true},
      {0x1200, 0xFF00, 0x13AB, false},
      {0x12AB, 0xFFFF, 0x12AA, false},  // high byte alike, low byte not
      {static_cast<int32_t>(0xFFFF8000u), static_cast<int32_t>(0xFFFF8000u), -1, true},
      {static_cast<int32_t>(0xFFFF8000u), static_cast<int32_t>(0xFFFF8000u), 0x7FFF, false},
      {0, static_cast<int32_t>(0xFFFF0000u), 5, true},
      {0, static_cast<int32_t>(0xFFFF0000u), -5, false},
      {0x00010000, 0x00010000, 0x7FFF, false},  // a positive word has no bit 16
  };
  for (const Case& c : cases) {
    Machine m = MachineWith({0x2005});  // LAC >05
    AddBreakpoint(m, kBreakDataPattern, kBreakDataPattern, c.pattern, c.mask);
    m.data[5] = c.memory;
    EXPECT_EQ(Step(m), c.stops ? kStopDataBreakpoint + 1 : kStopStepsExpired) << c.pattern << " " << c.memory;
  }

  // The last entry of a full table is found as readily as the first.
  Machine full = MachineWith({0x2005});
  full.data[5] = 0x0F0F;
  for (int i = 0; i < kBreakpointLimit - 1; ++i) AddBreakpoint(full, kBreakDataPattern, kBreakDataPattern, 0x0F0E, 0xFFFF);
  AddBreakpoint(full, kBreakDataPattern, kBreakDataPattern, 0x0F0F, 0xFFFF);
  EXPECT_EQ(Step(full), kStopDataBreakpoint + kBreakpointLimit);
}

TEST(CoreChecks, MarIsSeenAsAReadOfTheAddressItForms) {
  Machine m = MachineWith({0x6888});  // MAR *
  m.regs.ar[0] = 0x10;
  AddBreakpoint(m, kBreakDataRange, kDirectionRead, 0x10, 0x10);
  EXPECT_EQ(Step(m), kStopDataBreakpoint + 1);
}

TEST(CoreChecks, FirstMatchingEntryWinsAndReversedRangesNeverMatch) {
  Machine m = MachineWith({0x2010});
  AddBreakpoint(m, kBreakDataRange, kDirectionRead, 0x11, 0x0F);
  AddBreakpoint(m, kBreakDataRange, kDirectionWrite, 0x00, 0x20);
  AddBreakpoint(m, kBreakDataRange, kDirectionReadWrite, 0x10, 0x10);
  AddBreakpoint(m, kBreakDataRange, kDirectionRead, 0x00, 0x8F);
  EXPECT_EQ(Step(m), kStopDataBreakpoint + 3);
}

// Patterns match on the word and ranges on the address; whichever entry comes first in the table wins.
TEST(CoreChecks, FirstMatchAmongPatternsAndRanges) {
  struct Entry {
    int32_t type;
    int32_t direction;
    int32_t a;
    int32_t b;
  };
  const Entry oddPattern{kBreakDataPattern, kBreakDataPattern, 0x0001, 0x0001};
  const Entry evenPattern{kBreakDataPattern, kBreakDataPattern, 0x0000, 0x0001};
  const Entry readOf5{kBreakDataRange, kDirectionRead, 5, 5};
  const Entry minusOneToFive{kBreakDataRange, kDirectionReadWrite, -1, 5};  // typed as FFFF to 0005
  const Entry endsAtMinusOne{kBreakDataRange, kDirectionReadWrite, 0, -1};
  struct Case {
    const char* name;
    std::initializer_list<Entry> entries;
    int32_t stop;
  };
  const Case cases[] = {
      {"pattern before range", {oddPattern, readOf5}, kStopDataBreakpoint + 1},
      {"range before pattern", {readOf5, oddPattern}, kStopDataBreakpoint + 1},
      {"a pattern that does not match yields", {evenPattern, readOf5}, kStopDataBreakpoint + 2},
      {"a range that does not cover yields", {endsAtMinusOne, evenPattern, oddPattern}, kStopDataBreakpoint + 3},
      {"a negative first address covers from 0", {evenPattern, minusOneToFive}, kStopDataBreakpoint + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MachineWith({0x2005});  // LAC >05, which holds an odd word
    m.data[5] = 3;
    for (const Entry& e : c.entries) AddBreakpoint(m, e.type, e.direction, e.a, e.b);
    EXPECT_EQ(Step(m), c.stop);
  }

  Machine fetch = MachineWith({0x7F80});
  AddBreakpoint(fetch, kBreakInstruction, kBreakInstruction, 1, 0x10);
  AddBreakpoint(fetch, kBreakInstruction, kBreakInstruction, 0, 0);
  AddBreakpoint(fetch, kBreakInstruction, kBreakInstruction, 0, 0x10);
  EXPECT_EQ(Step(fetch), kStopInstructionBreakpoint + 2);
}

TEST(CoreChecks, BreakpointSetWhileAnInWaitsApplies) {
  Machine m = MachineWith({0x4005, 0x7F80});  // IN >05,PA0
  EXPECT_EQ(quarn::Run(m), kStopInputPending);
  AddBreakpoint(m, kBreakDataRange, kDirectionWrite, 5, 5);
  EXPECT_EQ(quarn::Run(m), kStopDataBreakpoint + 1);
  EXPECT_EQ(m.regs.pc, 1);
}

TEST(CoreChecks, InstructionBreakpointStopsAfterTheInstruction) {
  Machine m = MachineWith({0x7F80, 0x7F80, 0x7F80}, 0x1F);
  AddBreakpoint(m, kBreakInstruction, kBreakInstruction, 0x20, 0x20);
  EXPECT_EQ(quarn::Run(m), kStopInstructionBreakpoint + 1);
  EXPECT_EQ(m.regs.pc, 0x21);
  EXPECT_EQ(m.control.instructionAddress, 0x20);
  EXPECT_EQ(m.control.previousInstructionAddress, 0x1F);
}

// Removing every breakpoint takes effect at once, also for instructions above the chip ROM, where the
// fetch check has more to look at than the table.
TEST(CoreChecks, RemovedInstructionBreakpointNoLongerStops) {
  Machine m = MachineWith({0x7F80, 0x7F80, 0xF900, 0x0702}, 0x700);  // NOP  NOP  B *
  AddBreakpoint(m, kBreakInstruction, kBreakInstruction, 0x701, 0x701);
  EXPECT_EQ(quarn::Run(m), kStopInstructionBreakpoint + 1);
  m.breaks.count = 0;
  m.regs.pc = 0x701;
  EXPECT_EQ(quarn::Run(m), kStopBranchToSelf);
  EXPECT_EQ(m.regs.pc, 0x702);
}

TEST(CoreChecks, ProgramBreakpointsSeeTableTransfers) {
  struct Case {
    const char* name;
    uint16_t word;
    int32_t type;
    int32_t a;
    int32_t b;
    bool stops;
  };
  const Case cases[] = {
      {"BPR covers the table address", 0x6705, kBreakProgramRange, 0x340, 0x350, true},
      {"BPR elsewhere", 0x6705, kBreakProgramRange, 0x346, 0x350, false},
      {"BPP on the word read", 0x6705, kBreakProgramPattern, 0xBEEF, 0xFFFF, true},
      {"BPP on the data word written", 0x7D05, kBreakProgramPattern, 0x0042, 0xFFFF, true},
      {"BPP ignores instruction fetches", 0x7F80, kBreakProgramPattern, 0x7F80, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MachineWith({c.word});
    m.regs.acc = 0x345;
    m.program[0x345] = static_cast<int16_t>(0xBEEF);
    m.data[5] = 0x42;
    AddBreakpoint(m, c.type, c.type, c.a, c.b);
    EXPECT_EQ(Step(m), c.stops ? kStopProgramBreakpoint + 1 : kStopStepsExpired);
    EXPECT_EQ(m.regs.pc, 1);
  }
}

TEST(CoreChecks, ProgramAddressesAbove1535WithCondition7) {
  // Executing there stops with its own code; a table transfer there is an error condition instead.
  Machine fetch = MachineWith({0x7F80}, 0x600);
  fetch.breaks.errorBreakMask |= kErrorProgramAbove1535;
  EXPECT_EQ(quarn::Run(fetch), kStopFetchAbove1535);
  EXPECT_EQ(fetch.regs.pc, 0x601);

  Machine table = MachineWith({0x6705});
  table.regs.acc = 0x600;
  table.breaks.errorBreakMask |= kErrorProgramAbove1535;
  AddBreakpoint(table, kBreakProgramRange, kBreakProgramRange, 0x600, 0x600);
  EXPECT_EQ(quarn::Run(table), kStopErrorBreak);
  EXPECT_EQ(table.breaks.errorFlags, kErrorProgramAbove1535) << "and no breakpoint is examined";

  // Without condition 7 neither is special.
  Machine plain = MachineWith({0x6705, 0x7F80}, 0x5FF);
  plain.regs.acc = 0x600;
  EXPECT_EQ(Step(plain, 2), kStopStepsExpired);
  EXPECT_EQ(plain.breaks.errorFlags, 0);
}

TEST(CoreChecks, TakenBranchChecksItsSecondWord) {
  Machine m = MachineWith({0xF900, 0x0040}, 0x5FF);  // B at the last ROM word, second word at 0x600
  m.breaks.errorBreakMask |= kErrorProgramAbove1535;
  EXPECT_EQ(quarn::Run(m), kStopFetchAbove1535);
  EXPECT_EQ(m.regs.pc, 0x40) << "the branch completed; its second word's check became the pending stop";
}

// When several stops apply to one instruction, the end of instruction takes them in a fixed order.
TEST(CoreChecks, OrderOfCompetingStops) {
  {
    SCOPED_TRACE("a fetch-check stop replaces a pending stop");
    Machine m = MachineWith({0x2005});
    AddBreakpoint(m, kBreakDataRange, kDirectionRead, 5, 5);
    AddBreakpoint(m, kBreakInstruction, kBreakInstruction, 0, 0);
    EXPECT_EQ(Step(m), kStopInstructionBreakpoint + 2);
  }
  {
    SCOPED_TRACE("of two pending stops the later wins");
    Machine m = MachineWith({0x6905});  // DMOV reads 5, writes 6
    AddBreakpoint(m, kBreakDataRange, kDirectionRead, 5, 5);
    AddBreakpoint(m, kBreakDataRange, kDirectionWrite, 6, 6);
    EXPECT_EQ(Step(m), kStopDataBreakpoint + 2);
  }
  {
    SCOPED_TRACE("a pending stop comes before the error break");
    Machine m = MachineWith({0x6D05});  // MPY 8000 X 8000
    m.regs.t = -32768;
    m.data[5] = static_cast<int16_t>(0x8000);
    AddBreakpoint(m, kBreakDataRange, kDirectionRead, 5, 5);
    EXPECT_EQ(Step(m), kStopDataBreakpoint + 1);
    EXPECT_EQ(m.breaks.errorFlags, kErrorMpy8000);
  }
  {
    SCOPED_TRACE("the error break comes before the step count");
    Machine m = MachineWith({0x2005});
    m.breaks.errorFlags = kErrorStackOverflow;
    m.breaks.errorBreakMask |= kErrorStackOverflow;
    EXPECT_EQ(Step(m), kStopErrorBreak);
  }
  {
    SCOPED_TRACE("an expiring step count reports a due timed interrupt");
    Machine m = MachineWith({0x7F80});
    m.timed = {100, 3, 1, 1};
    EXPECT_EQ(Step(m), kStopTimedInterrupt);
  }
  {
    SCOPED_TRACE("the branch to self comes first of all");
    Machine m = MachineWith({0xF900, 0x0000});
    AddBreakpoint(m, kBreakInstruction, kBreakInstruction, 0, 0);
    m.breaks.errorFlags = kErrorMpy8000;
    EXPECT_EQ(Step(m), kStopBranchToSelf);
  }
}

TEST(CoreChecks, SubcWarningYieldsToOtherStopsButIsRemembered) {
  // A breakpoint on SUBC's operand wins; the warning stays marked in the stop flag, and the next
  // call forgets it.
  Machine m = MachineWith({0x6405, 0x7F80, 0x7F80});
  m.data[5] = -1;
  AddBreakpoint(m, kBreakDataRange, kDirectionRead, 5, 5);
  EXPECT_EQ(quarn::Run(m), kStopDataBreakpoint + 1);
  EXPECT_EQ(m.access.stopFlag, kSubcWarning);
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.access.stopFlag, 0);

  // With a timed interrupt due, the interrupt's stop is returned and the warning marked beside it.
  Machine timed = MachineWith({0x6405});
  timed.data[5] = -1;
  timed.timed = {10, 1, 1, 1};
  EXPECT_EQ(quarn::Run(timed), kStopTimedInterrupt);
  EXPECT_EQ(timed.access.stopFlag, kSubcWarning);

  // Alone, it stops the run after the SUBC.
  Machine alone = MachineWith({0x6405, 0x7F80});
  alone.data[5] = -1;
  EXPECT_EQ(quarn::Run(alone), kStopSubcNegative);
  EXPECT_EQ(alone.regs.pc, 1);
}

TEST(CoreChecks, SubcWait) {
  struct Case {
    const char* name;
    uint16_t next;
    bool waits;
  };
  const Case cases[] = {
      {"ADD", 0x0006, true},  {"LT", 0x6A06, false}, {"MAR", 0x6888, false}, {"ZAC", 0x7F89, true},
      {"BZ", 0xFF00, true},   {"B", 0xF900, false},  {"PUSH", 0x7F9C, true}, {"TBLW", 0x7D06, true},
      {"SACL", 0x5006, true}, {"SST", 0x7C06, false},  {"BV", 0xF500, true},   {"POP", 0x7F9D, true},
      {"CALA", 0x7F8C, true}, {"TBLR", 0x6706, true},  {"XOR", 0x7806, true},  {"MPY", 0x6D06, false},
      {"BANZ", 0xF400, false}, {"RET", 0x7F8D, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MachineWith({0x6405, c.next, 0x0010});
    m.data[5] = 1;
    m.regs.acc = 0x10000;
    EXPECT_EQ(Step(m, 2), c.waits ? kStopSubcWait : kStopStepsExpired);
    if (c.waits) {
      EXPECT_EQ(m.regs.pc, 1);
      EXPECT_EQ(Step(m), kStopSubcWait) << "running again at the same instruction stops again";
    }
  }
}

TEST(CoreChecks, WhatAWaitingInstructionHasDoneBeforeItStops) {
  Machine zalh = MachineWith({0x6405, 0x65A8});  // SUBC >05   ZALH *+
  zalh.data[5] = 1;
  zalh.data[7] = 0x0042;
  zalh.regs.ar[0] = 7;
  zalh.regs.acc = 0x10000;
  EXPECT_EQ(Step(zalh, 2), kStopSubcWait);
  EXPECT_EQ(zalh.regs.acc, 0x420000) << "ZALH loads the accumulator before its wait";
  EXPECT_EQ(zalh.regs.ar[0], 8) << "and has formed its address";

  Machine add = MachineWith({0x6405, 0x00A8});  // SUBC >05   ADD *+
  add.data[5] = 1;
  add.regs.ar[0] = 7;
  add.regs.acc = 0x10000;
  EXPECT_EQ(Step(add, 2), kStopSubcWait);
  EXPECT_EQ(add.regs.ar[0], 7) << "ADD waits before forming its address";

  // Some have even done more: TBLR has pushed, LTA has loaded T, PUSH has counted its extra cycle.
  Machine tblr = MachineWith({0x6405, 0x6706});
  tblr.data[5] = 1;
  tblr.regs.acc = 0x10000;
  EXPECT_EQ(Step(tblr, 2), kStopSubcWait);
  EXPECT_EQ(tblr.access.stackDepth, 1);
  EXPECT_EQ(tblr.regs.stack[0], 1);
  EXPECT_EQ(tblr.regs.pc, 1);

  Machine lta = MachineWith({0x6405, 0x6C06});
  lta.data[5] = 1;
  lta.data[6] = 0x77;
  lta.regs.acc = 0x10000;
  EXPECT_EQ(Step(lta, 2), kStopSubcWait);
  EXPECT_EQ(lta.regs.t, 0x77);

  Machine push = MachineWith({0x6405, 0x7F9C});
  push.data[5] = 1;
  push.regs.acc = 0x10000;
  EXPECT_EQ(Step(push, 2), kStopSubcWait);
  EXPECT_EQ(push.control.clk, 2) << "SUBC's cycle and PUSH's extra one";
  EXPECT_EQ(push.access.stackDepth, 0);

  // A non-waiting instruction in between clears the wait.
  Machine cleared = MachineWith({0x6405, 0x7F80, 0x0006});
  cleared.data[5] = 1;
  cleared.regs.acc = 0x10000;
  EXPECT_EQ(Step(cleared, 3), kStopStepsExpired);
  EXPECT_EQ(cleared.access.subcWait, 0);
}

bool CountPolls(void* context) {
  int& polls = *static_cast<int*>(context);
  return ++polls == 3;
}

TEST(CoreChecks, KeyHookIsPolledAtTheStartAndEveryPollInterval) {
  Machine m = MachineWith({0x7F80, 0xF900, 0x0000});  // NOP   B >00
  int polls = 0;
  EXPECT_EQ(quarn::Run(m, KeyHook{CountPolls, &polls}), kStopKeyPressed);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(m.control.clk, 4096 * 1 + 4096 * 2) << "4096 NOPs of one cycle and 4096 Bs of two";
  EXPECT_EQ(m.regs.pc, 0) << "nothing of the next instruction happened";
}

TEST(CoreChecks, KeyFlagStopsBeforeTheFirstInstruction) {
  Machine m = MachineWith({0x7F80});
  m.keyFlag = 1;
  EXPECT_EQ(quarn::Run(m), kStopKeyPressed);
  EXPECT_EQ(m.control.clk, 0);
  EXPECT_EQ(m.keyFlag, 0) << "the key is consumed";
  EXPECT_EQ(Step(m), kStopStepsExpired);
}

TEST(CoreChecks, TraceSamplesAfterEachInstruction) {
  Machine m = MachineWith({0x7E05, 0x7007, 0x7109, 0xF900, 0x0000});  // LACK 5  LARK AR0,7  LARK AR1,9  B 0
  m.trace.on = 1;
  m.trace.nextSlot = 255;
  EXPECT_EQ(Step(m, 3), kStopStepsExpired);
  EXPECT_EQ(m.trace.count, 3);
  EXPECT_EQ(m.trace.nextSlot, 2) << "the slot after 256 is 1";
  const TraceSample first = m.trace.samples[254];
  const TraceSample third = m.trace.samples[0];
  EXPECT_EQ(first.pc, 0);
  EXPECT_EQ(first.acc, 5) << "the sample is taken after the instruction has executed";
  EXPECT_EQ(third.pc, 2);
  EXPECT_EQ(third.ar0, 7);
  EXPECT_EQ(third.ar1, 9);
}

TEST(CoreChecks, ClockRestartsBeforeItReachesItsLimit) {
  Machine m = MachineWith({0x7F80, 0x7F80, 0x7F80});
  m.control.clk = 0x7FFFFFFD;
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.control.clk, 0x7FFFFFFE);
  EXPECT_EQ(Step(m), kStopStepsExpired);
  EXPECT_EQ(m.control.clk, 1);

  // The same in a run with nothing watched, which takes the short end of instruction.
  Machine quiet = MachineWith({0x7F80, 0x7F80, 0xF900, 0x0002});  // NOP  NOP  B *
  quiet.control.clk = 0x7FFFFFFD;
  EXPECT_EQ(quarn::Run(quiet), kStopBranchToSelf);
  EXPECT_EQ(quiet.control.clk, 2) << "0x7FFFFFFE after the first NOP, then 0, 1 and the branch's cycle";

  // A table transfer at the very top must wrap, not overflow.
  Machine table = MachineWith({0x6705});
  table.control.clk = 0x7FFFFFFD;
  EXPECT_EQ(Step(table), kStopStepsExpired);
  EXPECT_EQ(table.control.clk, static_cast<int32_t>(0x80000000u));
}

TEST(CoreChecks, TimedInterruptIsDueOnceTheClockReachesIt) {
  Machine m = MachineWith({0x7F80, 0x7F80, 0x7F80, 0x7F80});
  m.timed = {3, 1, 3, 1};
  EXPECT_EQ(quarn::Run(m), kStopTimedInterrupt);
  EXPECT_EQ(m.control.clk, 3);
  EXPECT_EQ(m.regs.pc, 3);
  m.timed.active = 0;
  EXPECT_FALSE(TimedInterruptDue(m));
}

}  // namespace
}  // namespace quarn
