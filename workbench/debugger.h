// Memory "Debug  ": the board processor's registers and data memory, read and written through the
// board monitor, with editing, the register file "kordinwb.qrx", zeroing and the breakpoint run.
// The screen opens before the Debug menu every time; each item is one function here.
#pragma once

#include <string>

#include "workbench/desk.h"
#include "workbench/menus.h"
#include "workbench/register_image.h"

namespace quarn {

// The debugger screen: the monitor loaded from "kordinwb.dat", the image read from the board and
// drawn as the grid. False when the monitor file is missing or unusable (told in the status pane).
bool DebuggerScreen(Desk& desk);
// Esc in the Debug menu: the frame and the memory view from address 0 again.
void LeaveDebugger(Desk& desk);

// The assembler's listing of the work file in the editor.
After DebugListing(Desk& desk);
After EditQRX(Desk& desk);
After LoadQRX(Desk& desk);
After SaveQRX(Desk& desk);
After RunQRX(Desk& desk);
After ZeroQRX(Desk& desk);

// The image to the board's save area, and back.
void WriteBack(Desk& desk, const RegisterImage& image);
void ReadImage(Desk& desk, RegisterImage& image);

// Where the monitor file is taken from: the current directory, else the kit's data files beside
// the workbench or in its installation.
std::string MonitorFileName(const Desk& desk);

}  // namespace quarn
