// Field-by-field comparison of two machines after the same calls.
#include "core/tests/sameness.h"

#include <string>

namespace quarn::testing {

namespace {

// Remembers the first mismatch and ignores later ones, so the order of the Check calls decides
// which field gets reported.
struct Differences {
  std::string first;
  // Values are widened to 64 bits so one signature serves the various field widths. An index of 0
  // or more is added to the name: level 2 holding 7 instead of 5 reads "stack level 2 is 7, not
  // 5".
  void Check(const char* field, int64_t expected, int64_t actual, int index = -1) {
    if (first.empty() && expected != actual) {
      first = std::string(field) + (index >= 0 ? " " + std::to_string(index) : std::string()) + " is " +
              std::to_string(actual) + ", not " + std::to_string(expected);
    }
  }
};

}  // namespace

// Takes the expected machine first; swapping the arguments would swap the two values in the
// message. An empty result means that no compared field differs. Stop code and registers come
// before the memories, so a wrong ACC is reported ahead of a data word stored from it.
std::string FirstDifference(const Machine& e, const Machine& a) {
  Differences d;
  d.Check("stop code", e.control.stopCode, a.control.stopCode);
  d.Check("PC", e.regs.pc, a.regs.pc);
  d.Check("ACC", e.regs.acc, a.regs.acc);
  d.Check("ARP", e.regs.arp, a.regs.arp);
  d.Check("AR0", e.regs.ar[0], a.regs.ar[0]);
  d.Check("AR1", e.regs.ar[1], a.regs.ar[1]);
  d.Check("DP", e.regs.dp, a.regs.dp);
  d.Check("P", e.regs.p, a.regs.p);
  d.Check("T", e.regs.t, a.regs.t);
  d.Check("port value", e.regs.portValue, a.regs.portValue);
  for (int level = 0; level < kStackLevels; ++level) d.Check("stack level", e.regs.stack[level], a.regs.stack[level], level);
  d.Check("CLK", e.control.clk, a.control.clk);
  d.Check("INTF", e.control.intf, a.control.intf);
  d.Check("INTM", e.control.intm, a.control.intm);
  d.Check("OVM", e.control.ovm, a.control.ovm);
  d.Check("opcode", e.control.opcode, a.control.opcode);
  d.Check("instruction address", e.control.instructionAddress, a.control.instructionAddress);
  d.Check("previous instruction address", e.control.previousInstructionAddress,
          a.control.previousInstructionAddress);
  d.Check("BIO", e.pins.bio, a.pins.bio);
  d.Check("port number", e.pins.portNumber, a.pins.portNumber);
  d.Check("mode", e.pins.mode, a.pins.mode);
  d.Check("stop flag", e.access.stopFlag, a.access.stopFlag);
  d.Check("stack depth", e.access.stackDepth, a.access.stackDepth);
  d.Check("SUBC wait", e.access.subcWait, a.access.subcWait);
  d.Check("timed period", e.timed.period, a.timed.period);
  d.Check("timed repeat count", e.timed.repeatCount, a.timed.repeatCount);
  d.Check("timed due time", e.timed.dueTime, a.timed.dueTime);
  d.Check("timed active", e.timed.active, a.timed.active);
  d.Check("trace on", e.trace.on, a.trace.on);
  d.Check("trace count", e.trace.count, a.trace.count);
  d.Check("trace next slot", e.trace.nextSlot, a.trace.nextSlot);
  // The samples are compared whether or not tracing is on, so a stray write into the trace shows
  // up too.
  for (int slot = 0; slot < kTraceSlots; ++slot) {
    d.Check("trace sample PC", e.trace.samples[slot].pc, a.trace.samples[slot].pc, slot);
    d.Check("trace sample ACC", e.trace.samples[slot].acc, a.trace.samples[slot].acc, slot);
    d.Check("trace sample AR0", e.trace.samples[slot].ar0, a.trace.samples[slot].ar0, slot);
    d.Check("trace sample AR1", e.trace.samples[slot].ar1, a.trace.samples[slot].ar1, slot);
  }
  d.Check("error flags", e.breaks.errorFlags, a.breaks.errorFlags);
  d.Check("error-break mask", e.breaks.errorBreakMask, a.breaks.errorBreakMask);
  d.Check("step count", e.breaks.stepCount, a.breaks.stepCount);
  d.Check("breakpoint count", e.breaks.count, a.breaks.count);
  d.Check("key flag", e.keyFlag, a.keyFlag);
  for (int address = 0; address < kDataWords; ++address) {
    d.Check("data word", e.data[address], a.data[address], address);
  }
  // Program memory can change during a run, because TBLW writes into it.
  for (int address = 0; address < kProgramWords; ++address) {
    d.Check("program word", e.program[address], a.program[address], address);
  }
  // What a suspended IN or OUT carries into the next call.
  if (e.control.stopCode == kStopInputPending || e.control.stopCode == kStopOutputPending) {
    d.Check("next PC", e.working.nextPc, a.working.nextPc);
    d.Check("next ARP", e.working.nextArp, a.working.nextArp);
    d.Check("pending stop", e.working.pendingStop, a.working.pendingStop);
    d.Check("page base", e.working.pageBase, a.working.pageBase);
  }
  return d.first;
}

}  // namespace quarn::testing
