// The devices behind the PC's ports, as far as the workbench programs them.
#include "pc/pc_bus.h"

#include <cstddef>

namespace quarn {
namespace {

// PcBus holds all device state here: port writes change it, port reads report it, and ports or
// addresses that belong to the plugged card go to its callbacks. Nothing moves by itself: the
// timer counts only through AdvanceTicks, and a raised card line reaches its handler only through
// ServiceInterrupts. The mask and end-of-interrupt writes made through outb decide whether that
// delivery can happen.
constexpr uint8_t kTimerChannelBits = 0xC0;
constexpr uint8_t kTimerChannel2 = 0x80;
constexpr uint8_t kTimerAccessBits = 0x30;  // 00 is the latch command
constexpr uint8_t kTimerGateBit = 0x01;

// A loaded count of 0 stands for 65536, the full 16-bit range, which also keeps the modulo in
// CurrentCount from dividing by zero.
uint32_t Period(const Timer2& timer) { return timer.reload == 0 ? 0x10000u : timer.reload; }

// The value the counting element holds now: it starts at the loaded count, goes down to 1, and
// starts again from the loaded count.
uint16_t CurrentCount(const Timer2& timer) {
  if (!timer.loaded) return static_cast<uint16_t>(timer.heldCount);
  const uint32_t period = Period(timer);
  // With a reload of 5, 0 ticks give 5, 4 ticks give 1 and 5 ticks give 5 again. A period of 65536
  // reads as 0 at its start, since the cast drops the top bit.
  return static_cast<uint16_t>(period - timer.countedTicks % period);
}

void WriteTimerControl(Timer2& timer, uint8_t value) {
  if ((value & kTimerChannelBits) != kTimerChannel2) return;
  if ((value & kTimerAccessBits) == 0) {
    // A second latch before the first was read keeps the first, as the chip does.
    if (!timer.latched) {
      timer.latch = CurrentCount(timer);
      timer.latched = true;
      // The next read must begin with the latched value's low byte, even if an unlatched read had
      // stopped halfway.
      timer.readHighByte = false;
    }
    return;
  }
  // A new control word stops the count where it stands until a new count arrives; a value
  // latched before it stays readable.
  timer.heldCount = CurrentCount(timer);
  timer.loaded = false;
  timer.mode = value;
  timer.expectHighByte = false;
  timer.readHighByte = false;
}

void WriteTimerCount(Timer2& timer, uint8_t value) {
  if (!timer.expectHighByte) {
    timer.lowByte = value;
    timer.expectHighByte = true;
    return;
  }
  // Bytes 0x34 then 0x12 load 0x1234. Until the second byte arrives, a count already running goes
  // on with its old reload.
  timer.reload = static_cast<uint16_t>(value << 8 | timer.lowByte);
  timer.expectHighByte = false;
  timer.loaded = true;
  timer.countedTicks = 0;
}

uint8_t ReadTimerCount(Timer2& timer) {
  // Unlatched, each byte is taken from the count at the moment of its own read, so ticks between
  // the two can mix halves of different counts; a latch holds both halves still until the high
  // byte is read.
  const uint16_t value = timer.latched ? timer.latch : CurrentCount(timer);
  if (!timer.readHighByte) {
    timer.readHighByte = true;
    return static_cast<uint8_t>(value & 0xFF);
  }
  timer.readHighByte = false;
  timer.latched = false;
  return static_cast<uint8_t>(value >> 8);
}

bool CardPort(const PcBus& bus, uint16_t port) {
  return bus.cardPlugged && port >= bus.card.firstPort && port <= bus.card.lastPort;
}

bool InWindow(const PcBus& bus, uint32_t linear) {
  // Both bytes of the word must lie inside: in a window of 0x1000 bytes, offset 0xFFE is accepted
  // and 0xFFF is not.
  return bus.cardPlugged && linear >= bus.card.windowStart && linear + 1 < bus.card.windowStart + bus.card.windowBytes;
}

}  // namespace

void PowerUpBus(PcBus& bus) {
  // The card and its plugged state are copied out first because the reset below clears the whole
  // record, vectors and masks included.
  const BusCard card = bus.card;
  const bool plugged = bus.cardPlugged;
  bus = PcBus{};
  bus.card = card;
  bus.cardPlugged = plugged;
  bus.crtRegisters[kCrtCursorStart] = 0x0D;
}

void outb(PcBus& bus, uint16_t port, uint8_t value) {
  switch (port) {
    case kMasterCommandPort:
      if (value == kEndOfInterrupt) bus.masterInService = false;
      return;
    case kMasterMaskPort: bus.masterMask = value; return;
    case kSlaveCommandPort:
      if (value == kEndOfInterrupt) bus.slaveInService = false;
      return;
    case kSlaveMaskPort: bus.slaveMask = value; return;
    case kTimer2Port: WriteTimerCount(bus.timer, value); return;
    case kTimerControlPort: WriteTimerControl(bus.timer, value); return;
    case kSystemControlPort: bus.systemControl = value; return;
    case kCrtIndexPort: bus.crtIndex = value; return;
    // The index is stored whole but selects among 32 registers, so 0x2A reaches register 0x0A.
    case kCrtDataPort: bus.crtRegisters[bus.crtIndex & 31] = value; return;
    default: break;
  }
  // Ports handled above never reach the card, even when its range covers them.
  if (CardPort(bus, port) && bus.card.writePort != nullptr) bus.card.writePort(bus.card.context, port, value);
}

uint8_t inb(PcBus& bus, uint16_t port) {
  switch (port) {
    case kMasterMaskPort: return bus.masterMask;
    case kSlaveMaskPort: return bus.slaveMask;
    case kTimer2Port: return ReadTimerCount(bus.timer);
    case kSystemControlPort: return bus.systemControl;
    case kCrtIndexPort: return bus.crtIndex;
    case kCrtDataPort: return bus.crtRegisters[bus.crtIndex & 31];
    default: break;
  }
  if (CardPort(bus, port) && bus.card.readPort != nullptr) return bus.card.readPort(bus.card.context, port);
  return 0xFF;
}

uint16_t PeekWord(PcBus& bus, uint16_t segment, uint32_t offset) {
  const uint32_t linear = uint32_t{segment} * 16 + offset;
  if (!InWindow(bus, linear) || bus.card.readWord == nullptr) return 0xFFFF;
  // The card sees an offset from its window's start: with a window at 0xD0000, 0xD000:0x10 arrives
  // as 0x10.
  return bus.card.readWord(bus.card.context, linear - bus.card.windowStart);
}

void PokeWord(PcBus& bus, uint16_t segment, uint32_t offset, uint16_t word) {
  const uint32_t linear = uint32_t{segment} * 16 + offset;
  if (!InWindow(bus, linear) || bus.card.writeWord == nullptr) return;
  bus.card.writeWord(bus.card.context, linear - bus.card.windowStart, word);
}

InterruptHandler GetVector(const PcBus& bus, int vector) { return bus.vectors[static_cast<std::size_t>(vector & 0xFF)]; }

void SetVector(PcBus& bus, int vector, InterruptHandler handler) { bus.vectors[static_cast<std::size_t>(vector & 0xFF)] = handler; }

void AdvanceTicks(PcBus& bus, uint64_t ticks) {
  // Ticks that pass while the gate is closed or no count is loaded are dropped, not made up later.
  if ((bus.systemControl & kTimerGateBit) && bus.timer.loaded) bus.timer.countedTicks += ticks;
}

void ServiceInterrupts(PcBus& bus) {
  if (!bus.cardPlugged || bus.card.lineRaised == nullptr || !bus.card.lineRaised(bus.card.context)) return;
  const int line = bus.card.interruptLine & 7;
  // The second controller reaches the processor through line 2 of the first.
  if ((bus.slaveMask >> line & 1) || (bus.masterMask & 0x04) || bus.slaveInService || bus.masterInService) return;
  const InterruptHandler handler = bus.vectors[static_cast<std::size_t>(kSlaveVectorBase + line)];
  // Leaving before the in-service flags are set lets a line that stays raised be delivered once a
  // handler is installed.
  if (handler.call == nullptr) return;
  // Both flags are set before the call, so a nested ServiceInterrupts delivers nothing and the
  // handler's own end-of-interrupt writes take effect. Each controller needs its own 0x20 command;
  // until both flags are clear, no further interrupt is delivered.
  bus.slaveInService = true;
  bus.masterInService = true;
  handler.call(handler.context);
}

bool CursorHidden(const PcBus& bus) { return (bus.crtRegisters[kCrtCursorStart] & 0x20) != 0; }

}  // namespace quarn
