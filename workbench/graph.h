// Memory "Graph  ": the address prompt, the plot in the graphics window, and the way back to the
// text screen. The plot itself is plot.h.
#pragma once

#include "workbench/desk.h"

namespace quarn {

void GraphMemory(Desk& desk);

}  // namespace quarn
