// The menu tree: every menu with its items and the action each item carries out, in one table
// from which both the menu boxes and the dispatch come.
#pragma once

#include <span>
#include <string_view>

#include "workbench/desk.h"

namespace quarn {

// Where a menu goes once an item's action is over.
enum class After { kStay, kLeave };

struct MenuItem {
  std::string_view text;  // exactly 7 characters
  After (*action)(Desk& desk);
};

struct Menu {
  int kind;
  std::span<const MenuItem> items;
  // Run each time the menu is about to open; false leaves the menu instead.
  bool (*enter)(Desk& desk);
  // Run after each item's action, before the menu opens again.
  void (*afterItem)(Desk& desk);
  // Run when Esc leaves the menu.
  void (*leave)(Desk& desk);
};

inline constexpr int kMainMenu = 0;
inline constexpr int kTextMenu = 1;
inline constexpr int kDebugMenu = 2;
inline constexpr int kGenSigMenu = 4;
inline constexpr int kMemoryMenu = 5;

const Menu& MenuOf(int kind);

// The menu's loop: open it, carry out the chosen item, open it again, until Esc, an item that
// leaves, or the end of input.
void RunMenu(Desk& desk, int kind);

}  // namespace quarn
