/*
 * Converts the register picture to and from its outside forms: cell text, register file bytes and
 * monitor words. The table of named cells decides which positions are labels or flags; cell text,
 * cursor movement and saving all consult it through NamedCellAt, so a change there alters all
 * three. Flags have no storage of their own: their bits live in the status position.
 */
#include "workbench/register_image.h"

#include <cstdio>

#include "pc/keys.h"

namespace quarn {

namespace {

struct NamedCell {
  int position;
  std::string_view label;
  int bit;  // of the status position, for a flag; -1 for a plain label
};

// No two plain labels are adjacent, which MoveEditCursor relies on when it steps over just one.
constexpr std::array<NamedCell, 12> kNamedCells = {{
    {128, "ACC ", -1}, {131, "STACK", -1}, {136, "AR0 ", -1}, {138, "AR1 ", -1},
    {140, "ST  ", -1}, {142, "TREG", -1},  {144, "PREG", -1},
    {147, "OV ", 15},  {148, "OM ", 14},   {149, "IM ", 13},  {150, "AR ", 8}, {151, "DP ", 0},
}};

const NamedCell* NamedCellAt(int position) {
  for (const NamedCell& cell : kNamedCells)
    if (cell.position == position) return &cell;
  return nullptr;
}

uint16_t WordAt(std::string_view bytes, std::size_t word) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * word]) |
                               static_cast<uint8_t>(bytes[2 * word + 1]) << 8);
}

}  // namespace

// The accumulator and the product show their high word first.
const std::array<RegisterSlot, 12> kRegisterSlots = {{
    {129, 0xF81, true}, {130, 0xF80, true}, {132, 0xF88, true}, {133, 0xF89, true},
    {134, 0xF8A, true}, {135, 0xF8B, true}, {137, 0xF82, true}, {139, 0xF83, true},
    {141, 0xF84, true}, {143, 0xF87, true}, {145, 0xF86, false}, {146, 0xF85, true},
}};

// A flag counts as no label, so the edit cursor can rest on it.
std::optional<std::string_view> LabelAt(int position) {
  const NamedCell* cell = NamedCellAt(position);
  if (cell == nullptr || cell->bit >= 0) return std::nullopt;
  return cell->label;
}

bool IsFlag(int position) {
  const NamedCell* cell = NamedCellAt(position);
  return cell != nullptr && cell->bit >= 0;
}

std::string CellText(const RegisterImage& image, int position) {
  if (const NamedCell* cell = NamedCellAt(position)) {
    std::string text(cell->label);
    // With status 0x4000, position 148 reads "OM 1" and position 147 "OV 0".
    if (cell->bit >= 0) text += static_cast<char>('0' + ((image[kStatusPosition] >> cell->bit) & 1));
    return text;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", image[position]);
  return hex;
}

int MoveEditCursor(int cursor, int key) {
  cursor = GridStep(cursor, key, kGridColumns);
  // Down from 120 lands on the label at 128 and moves on to 129. The wrap comes last and needs no
  // second check, as neither 0 nor 151 is a plain label.
  if (LabelAt(cursor)) ++cursor;
  if (cursor < 0) cursor = kImagePositions - 1;
  if (cursor > kImagePositions - 1) cursor = 0;
  return cursor;
}

std::optional<std::vector<uint16_t>> MonitorWords(std::string_view fileBytes) {
  // Room for 0x70 words, or 224 bytes; an empty file passes and gives an empty list, not nullopt.
  constexpr std::size_t kRoom = 0x1000 - kMonitorWord;
  if (fileBytes.size() % 2 != 0 || fileBytes.size() / 2 > kRoom) return std::nullopt;
  std::vector<uint16_t> words(fileBytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = WordAt(fileBytes, i);
  return words;
}

std::optional<RegisterImage> RegisterFileImage(std::string_view fileBytes) {
  if (fileBytes.size() % 2 != 0 || fileBytes.size() < kRegisterFileBytes) return std::nullopt;
  RegisterImage image;
  for (int i = 0; i < kImagePositions; ++i) image[i] = WordAt(fileBytes, i);
  return image;
}

std::string RegisterFileBytes(const RegisterImage& image) {
  std::string bytes;
  for (int i = 0; i < kImagePositions; ++i) {
    // Zeroing the flag cells loses nothing, since position 141 is not a named cell and is saved
    // whole.
    const uint16_t word = NamedCellAt(i) != nullptr ? 0 : image[i];
    bytes += static_cast<char>(word & 0xFF);
    bytes += static_cast<char>(word >> 8);
  }
  return bytes;
}

}  // namespace quarn
