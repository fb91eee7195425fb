// Power-up, reset and the status word: the only operations on the record that are not instructions.
#include "core/machine.h"

namespace quarn {

// Rebuilds the whole record from its default initialisers, resets only the run state, and converts
// five flags to and from a status word. OV has no field: packing and unpacking both reach it
// through its bit in the error flags, so loading a status word leaves the other error conditions
// as they were.
void PowerUp(Machine& m) { m = Machine{}; }

void Reset(Machine& m) {
  m.regs.pc = 0;
  m.control.instructionAddress = 0;
  m.control.opcode = 0;
  m.control.intm = 1;
  m.control.intf = 0;
  m.control.stopCode = 0;
}

void SetOverflow(Machine& m, bool on) {
  if (on) {
    m.breaks.errorFlags |= kErrorAccOverflow;
  } else {
    m.breaks.errorFlags &= ~kErrorAccOverflow;
  }
}

namespace {
constexpr int32_t kStatusAlwaysOne = 0x1EFE;  // bits 12 to 9 and 7 to 1
constexpr int32_t kStatusOv = 1 << 15;
constexpr int32_t kStatusOvm = 1 << 14;
constexpr int32_t kStatusIntm = 1 << 13;
constexpr int32_t kStatusArp = 1 << 8;
constexpr int32_t kStatusDp = 1 << 0;
}  // namespace

int32_t PackStatus(const Machine& m) {
  // With only OV and ARP set, 0x1EFE | 0x8000 | 0x0100 gives 0x9FFE.
  int32_t word = kStatusAlwaysOne;
  if (Overflow(m)) word |= kStatusOv;
  if (m.control.ovm & 1) word |= kStatusOvm;
  if (m.control.intm & 1) word |= kStatusIntm;
  if (m.regs.arp & 1) word |= kStatusArp;
  if (m.regs.dp & 1) word |= kStatusDp;
  return word;
}

void UnpackStatus(Machine& m, int32_t word) {
  SetOverflow(m, (word & kStatusOv) != 0);
  m.control.ovm = (word & kStatusOvm) ? 1 : 0;
  m.control.intm = (word & kStatusIntm) ? 1 : 0;
  m.regs.arp = (word & kStatusArp) ? 1 : 0;
  m.regs.dp = (word & kStatusDp) ? 1 : 0;
}

}  // namespace quarn
