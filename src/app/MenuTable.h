// The items of the four menus: one row per item, in menu order, from which the menu bar both
// draws the items and carries out the one chosen with Return. Adding an item is one row.
#pragma once

#include <array>
#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

using Operation = void (*)(Program&, Platform&);

// What Return on an item does.
enum class MenuAction {
  UseCurrentFile,  // the menu bar chooses CURRFIL and opens the EDIT menu
  UseLibraryFile,  // the same with LIBFIL
  Quit,            // the program ends
  Run,             // the operation runs; then the menu screen is built again
};

struct MenuEntry {
  Menu menu;
  std::string_view label;  // 25 characters
  MenuAction action = MenuAction::Run;
  Operation operation = nullptr;
  bool showsLocatedTitle = false;  // the menu shows the LocatedRecord under it, if one is held
};

// The rows of the menu box; items beyond a menu's last show BlankMenuItem.
inline constexpr int MenuBoxRows = 4;
inline constexpr std::string_view BlankMenuItem = "                         ";

extern const std::array<MenuEntry, 13> MenuTable;

// The entry of item `item` (from 1) of a menu, or nullptr beyond the menu's last item.
const MenuEntry* MenuEntryAt(Menu menu, int item);
// The number of items of a menu.
int MenuItemCount(Menu menu);

}  // namespace kdl
