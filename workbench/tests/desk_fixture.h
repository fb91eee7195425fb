// A workbench driven by a script of keys, with its screen read back as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "workbench/desk.h"

namespace quarn::testing {

class DeskTest : public ::testing::Test {
 protected:
  DeskTest() : owned(std::make_unique<Desk>()), desk(*owned) { PrepareDesk(desk); }

  void Keys(std::string_view text) { QueueKeys(desk.keys, text); }
  void Extended(int scanCode) { QueueExtended(desk.keys, scanCode); }
  std::string Row(int row, int first = 1, int last = 80) const { return RowText(desk.screen, row, first, last); }
  const Cell& At(int column, int row) const { return CellAt(desk.screen, column, row); }

  std::unique_ptr<Desk> owned;
  Desk& desk;
};

}  // namespace quarn::testing
