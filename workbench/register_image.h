// The debugger's picture of the board processor: 152 positions, shown as a grid of 8 columns and 19
// rows. Positions 0 to 127 are data memory, the rest the registers with their labels and flags.
// Here are the rules that tie the positions to board words and to the files; the screen is
// debugger.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

inline constexpr int kImagePositions = 152;
inline constexpr int kDataPositions = 128;
// Positions 0 to 146 are read straight from board words 0xF00 to 0xF92 before the registers are
// put in their places; ZeroQRX clears the same stretch.
inline constexpr int kBoardPositions = 147;
inline constexpr int kGridColumns = 8;
inline constexpr uint16_t kSaveAreaWord = 0xF00;    // data memory copy, then the registers
inline constexpr uint16_t kMonitorWord = 0xF90;     // the monitor's start entry
inline constexpr uint16_t kBreakpointWord = 0xF92;  // its breakpoint entry
inline constexpr uint16_t kStartAddressWord = 0xF95;
inline constexpr uint16_t kStatusShownBits = 0x1EFC;  // bits 2-7 and 9-12, always 1 as stored
inline constexpr int kStatusPosition = 141;
inline constexpr int kRegisterFileBytes = 2 * kImagePositions;

using RegisterImage = std::array<uint16_t, kImagePositions>;  // D0

// A register position and the board word that holds it.
struct RegisterSlot {
  int position;
  uint16_t boardWord;
  bool writtenBack;  // the product's high word goes back as 0 whatever was typed
};
extern const std::array<RegisterSlot, 12> kRegisterSlots;

// Labels are named cells; flags show one bit of the status position after their label.
std::optional<std::string_view> LabelAt(int position);
bool IsFlag(int position);

// What the grid shows at a position: a label, a label and a bit, or the word in hex.
std::string CellText(const RegisterImage& image, int position);

// Screen column and row of a position's cell.
inline int CellColumn(int position) { return 32 + 6 * (position % kGridColumns); }
inline int CellRow(int position) { return 2 + position / kGridColumns; }

// EditQRX's cursor after a movement key (other keys leave it): a step of 8 or 1, then a label
// passed over to the position after it, then a wrap from below 0 to 151 and from above 151 to 0.
int MoveEditCursor(int cursor, int key);

// The monitor file's words, for board words 0xF90 upwards; nothing when the file has an odd
// length or would reach past word 0xFFF.
std::optional<std::vector<uint16_t>> MonitorWords(std::string_view fileBytes);

// The register file: 152 words, low byte first. Nothing when it is shorter than that or of odd
// length; bytes beyond the 152 words are not read.
std::optional<RegisterImage> RegisterFileImage(std::string_view fileBytes);
// The register file as written: label and flag positions carry 0.
std::string RegisterFileBytes(const RegisterImage& image);

}  // namespace quarn
