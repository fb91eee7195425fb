// The memory view of the label and data panes: 128 board words, eight to a row, each row labelled
// with the address of its first word.
#pragma once

#include <cstdint>
#include <optional>

#include "workbench/desk.h"

namespace quarn {

inline constexpr uint16_t kLastViewStart = 0xF80;

// Draws the view from address start; a start above 0xF80 shows the last page instead.
void DrawMemoryView(Desk& desk, uint16_t start);

// The address of the word that the view last drawn shows in a cell of the screen, if the cell is
// one of its words' four digits.
std::optional<uint16_t> MemoryViewWordAt(const Desk& desk, ScreenCell cell);

}  // namespace quarn
