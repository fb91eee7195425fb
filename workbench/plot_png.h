// The plot without a display: a memory image drawn as the plot's first page and written as a PNG,
// for users without a window and for reports.
//
//   quarndsk --plot IMAGE.DAT [--from ADDR] --png OUT.PNG
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace quarn {

// The image's words go to board addresses from `from` on (those past 0xFFF are not on the board),
// the rest of memory reads 0, and the plot starts at `from`. The image is read as the memory
// loader reads it. Both names are host paths, as typed on the command line: no case is changed.
bool PlotImageToPng(std::string_view imageName, uint16_t from, std::string_view pngName, IoError& error);

// The command above, given every argument of the command line, its options in any order;
// returns the exit status (0 written, 1 a file could not be read or written, 2 the arguments were
// wrong) and writes any message to standard error.
int PlotCommand(const std::vector<std::string>& arguments);

}  // namespace quarn
