// The workbench's run: start-up, the home screen with the memory view, the main menu, the exit.
#pragma once

#include "workbench/desk.h"

namespace quarn {

// From start-up to the exit; returns the program's exit status.
int RunWorkbench(Desk& desk);

// The home screen: scroll the memory view until Enter, which opens the main menu.
void HomeScreen(Desk& desk);

}  // namespace quarn
