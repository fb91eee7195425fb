// The small PC that the workbench drives: I/O ports, interrupt vectors, the second interrupt
// controller, channel 2 of the interval timer with its gate in port 0x61, the CRT controller's
// cursor register, and a card slot that the processor board plugs into (its ports and its memory
// window). The workbench does exactly the port writes and reads that real hardware wants, and this
// record answers as that hardware would.
#pragma once

#include <array>
#include <cstdint>

namespace quarn {

inline constexpr uint16_t kMasterCommandPort = 0x20;
inline constexpr uint16_t kMasterMaskPort = 0x21;
inline constexpr uint16_t kSlaveCommandPort = 0xA0;
inline constexpr uint16_t kSlaveMaskPort = 0xA1;
inline constexpr uint16_t kTimer2Port = 0x42;
inline constexpr uint16_t kTimerControlPort = 0x43;
inline constexpr uint16_t kSystemControlPort = 0x61;  // bit 0: the gate of timer channel 2
inline constexpr uint16_t kCrtIndexPort = 0x3D4;
inline constexpr uint16_t kCrtDataPort = 0x3D5;
inline constexpr uint8_t kCrtCursorStart = 0x0A;
inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr int kSlaveVectorBase = 0x70;  // line n of the second controller calls vector 0x70 + n

// An interrupt handler: a function and the record it works on.
struct InterruptHandler {
  void (*call)(void* context) = nullptr;
  void* context = nullptr;
};

// A card on the bus: it claims a range of ports, may map memory at a segment, and drives one line
// of the second interrupt controller.
struct BusCard {
  uint16_t firstPort = 0, lastPort = 0;
  uint32_t windowStart = 0, windowBytes = 0;  // linear addresses of the memory window
  int interruptLine = 7;
  void* context = nullptr;
  void (*writePort)(void* context, uint16_t port, uint8_t value) = nullptr;
  uint8_t (*readPort)(void* context, uint16_t port) = nullptr;
  // Byte offsets into the window are even: the workbench moves whole words.
  uint16_t (*readWord)(void* context, uint32_t offset) = nullptr;
  void (*writeWord)(void* context, uint32_t offset, uint16_t word) = nullptr;
  bool (*lineRaised)(void* context) = nullptr;
};

// Channel 2 of the interval timer, in the modes the workbench programs: a 16-bit count loaded low
// byte then high byte, counting down once per tick while the gate is open, reloading at the end.
struct Timer2 {
  uint8_t mode = 0;
  bool loaded = false;        // a full count was written since the last control word
  bool expectHighByte = false;
  bool readHighByte = false;
  uint16_t reload = 0;
  uint8_t lowByte = 0;
  uint64_t countedTicks = 0;  // ticks counted since the count was loaded
  uint32_t heldCount = 0;     // the count while the channel waits for a new one
  bool latched = false;
  uint16_t latch = 0;
};

struct PcBus {
  std::array<InterruptHandler, 256> vectors{};
  uint8_t masterMask = 0x00;
  uint8_t slaveMask = 0xFF;
  bool masterInService = false;
  bool slaveInService = false;
  Timer2 timer;
  uint8_t systemControl = 0x00;
  uint8_t crtIndex = 0;
  std::array<uint8_t, 32> crtRegisters{};
  BusCard card;
  bool cardPlugged = false;
};

void PowerUpBus(PcBus& bus);

void outb(PcBus& bus, uint16_t port, uint8_t value);
uint8_t inb(PcBus& bus, uint16_t port);

// Word access to memory at segment:offset. Outside any card's window reads give 0xFFFF, as an
// empty bus does, and writes are lost.
uint16_t PeekWord(PcBus& bus, uint16_t segment, uint32_t offset);
void PokeWord(PcBus& bus, uint16_t segment, uint32_t offset, uint16_t word);

InterruptHandler GetVector(const PcBus& bus, int vector);
void SetVector(PcBus& bus, int vector, InterruptHandler handler);

// Time passing for the devices: the timer counts `ticks` of its 1.19318 MHz clock.
void AdvanceTicks(PcBus& bus, uint64_t ticks);

// Delivers a raised card line that its controllers let through, by calling its vector's handler.
// Real hardware interrupts between any two instructions; the workbench's loops call this where
// they would have let an interrupt in.
void ServiceInterrupts(PcBus& bus);

// The cursor-start register's bit 5 turns the text cursor off.
bool CursorHidden(const PcBus& bus);

}  // namespace quarn
