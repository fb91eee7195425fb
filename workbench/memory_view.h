// The memory view of the label and data panes: 128 board words, eight to a row, each row labelled
// with the address of its first word.
#pragma once

#include <cstdint>

#include "workbench/desk.h"

namespace quarn {

inline constexpr uint16_t kLastViewStart = 0xF80;

// Draws the view from address start; a start above 0xF80 shows the last page instead.
void DrawMemoryView(Desk& desk, uint16_t start);

}  // namespace quarn
