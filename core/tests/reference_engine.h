// A second engine, written to read like the rules it follows: the instruction cycle, the decode by
// group and field, each instruction as its steps come, and the breakpoint checks as walks of the
// table in order. It shares nothing with quarncore's engine but the machine record, and is slow on
// purpose: the sameness tests run both on the same states and compare everything they leave.
#pragma once

#include <cstdint>

#include "core/engine.h"
#include "core/machine.h"

namespace quarn::reference {

// As quarn::Run: the same stops, the same key test every 4096 instructions from the first of a call.
int32_t Run(Machine& m, const KeyHook& key = {});

}  // namespace quarn::reference
