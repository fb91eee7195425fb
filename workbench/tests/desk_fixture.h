// A workbench driven by a script of keys, with its screen read back as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"
#include "workbench/desk.h"

namespace quarn::testing {

class DeskTest : public ::testing::Test {
 protected:
  DeskTest() : owned(std::make_unique<Desk>()), desk(*owned) {
    PrepareDesk(desk);
    desk.shownScreens = &shown;
  }

  void Keys(std::string_view text) { QueueKeys(desk.keys, text); }
  void Extended(int scanCode) { QueueExtended(desk.keys, scanCode); }
  std::string Row(int row, int first = 1, int last = 80) const { return RowText(desk.screen, row, first, last); }
  const Cell& At(int column, int row) const { return CellAt(desk.screen, column, row); }
  // A row of the screen as it stood at a wait for a key or a beep; -1 is the last of them.
  std::string ShownRow(int wait, int row, int first = 1, int last = 80) const {
    const size_t index = wait < 0 ? shown.size() + static_cast<size_t>(wait) : static_cast<size_t>(wait);
    if (index >= shown.size()) return "<no such wait>";
    return RowText(shown[index].screen, row, first, last);
  }
  void Poke(uint32_t address, uint16_t word) { WriteBoardWord(desk.board, address, word); }
  uint16_t Peek(uint32_t address) const { return ReadBoardWord(desk.board, address); }

  std::unique_ptr<Desk> owned;
  Desk& desk;
  std::vector<ShownScreen> shown;
};

}  // namespace quarn::testing
