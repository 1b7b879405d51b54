/*
 * Holds the menu items as one flat table and answers the menu bar's questions about it by
 * scanning. An item has no stored number: its number is its place among the rows of the same menu,
 * so reordering rows renumbers items and adding one changes the count that the wrap-around in the
 * menu bar uses.
 */
#include "app/MenuTable.h"

#include "listing/ListMonitor.h"
#include "listing/PrintPrinter.h"
#include "listing/SelectRange.h"
#include "maintenance/AddNewTitle.h"
#include "maintenance/Alphabetize.h"
#include "maintenance/ChangeTitle.h"
#include "maintenance/ClearFile.h"
#include "maintenance/DeleteTitle.h"
#include "maintenance/LocateTitle.h"
#include "schedule/GenerateSchedule.h"

namespace kdl {

// clang-format off
const std::array<MenuEntry, 13> MenuTable{{
    {Menu::Setup,   " Use CURRENT TITLES file ", MenuAction::UseCurrentFile},
    {Menu::Setup,   " Use LIBRARY file        ", MenuAction::UseLibraryFile},
    {Menu::Setup,   " Generate TV schedule    ", MenuAction::Run, GenerateSchedule},
    {Menu::Setup,   " Quit and return to DOS  ", MenuAction::Quit},
    {Menu::Edit,    " Locate title            ", MenuAction::Run, LocateTitle},
    {Menu::Edit,    " Change title or data    ", MenuAction::Run, ChangeTitle, true},
    {Menu::Edit,    " Delete title            ", MenuAction::Run, DeleteTitle, true},
    {Menu::Modify,  " Add new title           ", MenuAction::Run, AddNewTitle},
    {Menu::Modify,  " Alphabetize file        ", MenuAction::Run, AlphabetizeFile},
    {Menu::Modify,  " Clear file, start anew  ", MenuAction::Run, ClearFile},
    {Menu::Display, " Select range of titles  ", MenuAction::Run, SelectRange},
    {Menu::Display, " List (monitor)          ", MenuAction::Run, ListMonitor},
    {Menu::Display, " Print (printer)         ", MenuAction::Run, PrintPrinter},
}};
// clang-format on

const MenuEntry* MenuEntryAt(Menu menu, int item) {
  // Counts only rows of the wanted menu: for EDIT item 2 the four SETUP rows are passed over,
  // Locate title makes it 1 and Change title makes it 2. Item 0 is never matched.
  int seen = 0;
  for (const MenuEntry& entry : MenuTable) {
    if (entry.menu == menu && ++seen == item) return &entry;
  }
  return nullptr;
}

// The menu bar divides by this count, so each menu needs at least one row.
int MenuItemCount(Menu menu) {
  int count = 0;
  for (const MenuEntry& entry : MenuTable) count += entry.menu == menu ? 1 : 0;
  return count;
}

}  // namespace kdl
