// Any keys typed into the number readers, the home screen and Edit: every reader must come back
// when the keys run out, and the screen must stay inside its buffer whatever is typed.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/keys.h"
#include "workbench/desk.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"
#include "workbench/memory_editor.h"
#include "workbench/memory_view.h"
#include "workbench/workbench.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto desk = std::make_unique<quarn::Desk>();
  quarn::PrepareDesk(*desk);
  quarn::DrawFrame(*desk);
  quarn::DrawMemoryView(*desk, 0);
  for (std::size_t i = 0; i < size; ++i) desk->keys.waiting.push_back(data[i]);
  quarn::OpenPane(*desk, quarn::kStatusPane);
  quarn::ReadInteger(*desk, 1);
  quarn::ReadHexWord(*desk, 2);
  quarn::ReadReal(*desk, 3);
  quarn::ReadText(*desk, "x");
  quarn::HomeScreen(*desk);
  quarn::EditMemory(*desk);
  return 0;
}
