// The six-line status display of the processor and the four-character instruction names it shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "simulator/emulator.h"

namespace quarn {

// The name of an instruction word as the decode sees it; "ILGL" for a word that is no instruction.
std::string_view InstructionName(int32_t word);

// Shows the status display. It first trims the fields it shows to their widths, and those trimmed
// values stay in the machine.
void ShowStatus(Emulator& emu);

}  // namespace quarn
