// The questions asked before a file is written, shared by every action that saves one: the free
// space of the disk, and whether an existing file may be overwritten.
#pragma once

#include <cstdint>
#include <string_view>

#include "workbench/desk.h"

namespace quarn {

// Free bytes less one, written as "Free on disk : " and eight hex digits at column 2 of row 2 of
// the current window. Returned whole, so that a disk with more than 4 GiB free is not taken for full.
int64_t ShowFreeOnDisk(Desk& desk);
// The window cleared, a blank line, "Disk full" and the beep.
void ReportDiskFull(Desk& desk);
// True when the file does not exist or the user allows overwriting it ("Y", "y" or Enter);
// a refusal leaves the status pane cleared.
bool OverwriteAllowed(Desk& desk, std::string_view name);

}  // namespace quarn
