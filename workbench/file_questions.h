// The questions asked about a file, shared by the actions that load or save one: its name, the free
// space of the disk, and whether an existing file may be overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workbench/desk.h"

namespace quarn {

// " Enter filename" and the offered name in brackets on the first two rows of the current window,
// then the name typed on the third (the offered one for Enter alone).
std::string AskFileName(Desk& desk, std::string_view offered);
// Free bytes less one, written as "Free on disk : " and eight hex digits at column 2 of row 2 of
// the current window. Returned whole, so that a disk with more than 4 GiB free is not taken for full.
int64_t ShowFreeOnDisk(Desk& desk);
// The window cleared, a blank line, "Disk full" and the beep.
void ReportDiskFull(Desk& desk);
// True when the file does not exist or the user allows overwriting it ("Y", "y" or Enter);
// a refusal leaves the status pane cleared.
bool OverwriteAllowed(Desk& desk, std::string_view name);

}  // namespace quarn
