// The Memory menu's actions on raw board words: Edit (word by word), Load and Save (memory image
// files: headerless words, low byte first, word k at start address + k).
#pragma once

#include "workbench/desk.h"

namespace quarn {

void EditMemory(Desk& desk);
void LoadMemory(Desk& desk);
void SaveMemory(Desk& desk);

}  // namespace quarn
