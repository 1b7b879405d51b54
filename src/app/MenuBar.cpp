/*
 * Shows four drop-down menus as one text screen and runs the operation the user selects. MenuLoop
 * paints the whole screen, then MenuKeys takes keys until an operation returns or throws
 * ReturnToMenu, and the painting starts again. Moving the highlight, changing menus and choosing a
 * file repaint just the parts they touch, so the old highlight must be drawn in normal colors
 * before currentMenu or currentItem changes. Those two fields, the located title and the range
 * limits live in Program, which the operations receive as well.
 */
#include "app/MenuBar.h"

#include <algorithm>
#include <string>

#include "app/MenuTable.h"
#include "base/ProgramEnd.h"
#include "platform/files/Disk.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"
#include "ui/Pieces.h"

namespace kdl {

namespace {

constexpr int HeadingRow = 6;
constexpr int ItemColumn = 27;

int Number(Menu menu) {
  return static_cast<int>(menu);
}
// Menus are numbered from 1, so the headings start at columns 1, 24, 47 and 70.
int HeadingColumn(Menu menu) {
  return 23 * Number(menu) - 22;
}
int ItemRow(int item) {
  return 9 + 2 * item;
}

void DrawHeading(const Program& p, TextScreen& s, Menu menu, bool highlighted) {
  highlighted ? SetHighlightColors(p, s) : SetNormalColors(p, s);
  s.Locate(HeadingRow, HeadingColumn(menu));
  s.Print(MenuHeadings[Number(menu)]);
}

void DrawItem(const Program& p, TextScreen& s, int item, bool highlighted) {
  highlighted ? SetHighlightColors(p, s) : SetNormalColors(p, s);
  s.Locate(ItemRow(item), ItemColumn);
  const MenuEntry* entry = MenuEntryAt(p.currentMenu, item);
  // A row without an entry is still printed, so that a shorter menu covers the labels of the one
  // shown before.
  s.Print(entry != nullptr ? entry->label : BlankMenuItem);
}

void DrawBox(TextScreen& s) {
  s.Locate(9, 25);
  s.PutChar(box::DoubleTopLeft);
  s.PutChars(std::string(28, box::DoubleHorizontal));
  s.PutChar(box::DoubleTopRight);
  for (int row = 10; row <= 18; ++row) {
    s.Locate(row, 25);
    s.PutChar(box::DoubleVertical);
    s.Locate(row, 54);
    s.PutChar(box::DoubleVertical);
  }
  s.Locate(19, 25);
  s.PutChar(box::DoubleBottomLeft);
  s.PutChars(std::string(28, box::DoubleHorizontal));
  s.PutChar(box::DoubleBottomRight);
}

// ClearMenuDetails blanks these same rows by the same widths; a change to the layout here has to
// be made there too.
void MenuDetailLines(const Program& p, TextScreen& s) {
  SetNormalColors(p, s);
  const MenuEntry* entry = MenuEntryAt(p.currentMenu, p.currentItem);
  if (entry != nullptr && entry->showsLocatedTitle && p.titleLocated) {
    std::string_view data = p.locatedData;
    s.Locate(20, 1);
    s.Print("Title: ");
    s.Print(Piece(p.locatedTitle, 0, 72));
    s.NewLine();
    s.Print("Data: ");
    s.Print(Piece(data, 0, 73));
    s.NewLine();
    s.Print(Piece(data, 73, 79));
    s.NewLine();
    s.Print(Piece(data, 152, 79));
    // No line end comes before this piece: row 23 has one column left after 79 characters. Data of
    // 232 characters ends in column 80, and row 24 is needed from 233 on.
    s.Print(Piece(data, 231, 25));
  } else if (p.currentMenu == Menu::Display) {
    // A single space and a tilde stand for no lower and no upper limit, as ChooseFile sets them,
    // so such limits are not shown.
    if (p.rangeFirstTitle != " ") {
      s.Locate(21, 1);
      s.Print("FIRST TITLE: ");
      s.Print(Piece(p.rangeFirstTitle, 0, 55));
      s.NewLine();
    }
    if (p.rangeLastTitle != "~") {
      s.Locate(22, 1);
      s.Print("LAST TITLE:  ");
      s.Print(Piece(p.rangeLastTitle, 0, 55));
      s.NewLine();
    }
    if (!p.rangeSearchTerm.empty()) {
      s.Locate(23, 1);
      s.Print("SEARCH TERM: ");
      s.Print(Piece(p.rangeSearchTerm, 0, 55));
      s.NewLine();
    }
  }
}

// Steps 5 and 6 of the menu screen: the items, the highlights and the key hint.
void DrawItemsAndHint(const Program& p, TextScreen& s) {
  for (int item = 1; item <= MenuBoxRows; ++item) DrawItem(p, s, item, false);
  DrawHeading(p, s, p.currentMenu, true);
  DrawItem(p, s, p.currentItem, true);
  SetNormalColors(p, s);
  s.Locate(25, 4);
  s.Print("Use arrow keys to move between and within menus; press 'Return' to select.");
}

void BuildMenuScreen(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  SetNormalColors(p, s);
  s.Clear();
  p.operationName = std::string(MenuHeadings[Number(p.currentMenu)]);
  OperationHeader(p, io);
  MenuDetailLines(p, s);
  for (Menu menu : {Menu::Setup, Menu::Edit, Menu::Modify, Menu::Display}) {
    DrawHeading(p, s, menu, false);
  }
  SetNormalColors(p, s);
  DrawBox(s);
  DrawItemsAndHint(p, s);
}

// Goes on to the Edit menu without a full rebuild, which is why the Setup heading is reprinted
// here in normal colors. Limits and search term are reset because they belonged to the file used
// before.
void ChooseFile(Program& p, Platform& io, TitleFile file) {
  p.activeFile = file;
  p.operationName = "EDIT";
  p.rangeFirstTitle = " ";
  p.rangeLastTitle = "~";
  p.rangeSearchTerm.clear();
  OperationHeader(p, io);
  p.currentMenu = Menu::Edit;
  p.currentItem = 1;
  SetNormalColors(p, io.screen);
  io.screen.Locate(HeadingRow, 1);
  io.screen.Print(MenuHeadings[Number(Menu::Setup)]);
  DrawItemsAndHint(p, io.screen);
}

// MenuLoop catches ReturnToMenu alone, so this exception passes through it and ends the loop.
[[noreturn]] void Quit(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  s.Clear();
  s.Locate(5, 27);
  s.Print("Teleminder run terminated.");
  s.NewLine();
  s.NewLine();
  s.NewLine();
  s.Locate(8, 27);
  s.Print("To run again, type 'KDL'.");
  s.NewLine();
  (void)p;
  throw ProgramEnd{ExitQuit, ""};
}

void MoveItem(Program& p, Platform& io, int step) {
  TextScreen& s = io.screen;
  DrawItem(p, s, p.currentItem, false);
  const int count = MenuItemCount(p.currentMenu);
  // Items count from 1 and wrap at both ends. With 5 items, going up from item 1 gives (0 - 1 + 5)
  // % 5 + 1 = 5; adding count keeps the left operand from going negative.
  p.currentItem = (p.currentItem - 1 + step + count) % count + 1;
  DrawItem(p, s, p.currentItem, true);
  SetNormalColors(p, s);
}

void MoveMenu(Program& p, Platform& io, int step) {
  io.disk.CloseAll();  // also when the move is then refused
  // Setup cannot be left in either direction until a title file has been chosen.
  if (p.activeFile == TitleFile::None && p.currentMenu == Menu::Setup) {
    io.console.Beep();
    return;
  }
  TextScreen& s = io.screen;
  DrawHeading(p, s, p.currentMenu, false);
  SetNormalColors(p, s);
  // Must come before currentMenu changes, since it picks the rows to blank by the menu being left.
  // Leaving Edit this way also gives up the located title.
  ClearMenuDetails(p, io);
  // Wraps around the four menus: left from Setup is (1 - 1 - 1 + 4) % 4 + 1 = 4, Display.
  p.currentMenu = static_cast<Menu>((Number(p.currentMenu) - 1 + step + 4) % 4 + 1);
  p.currentItem = 1;
  DrawHeading(p, s, p.currentMenu, true);
  p.operationName = std::string(MenuHeadings[Number(p.currentMenu)]);
  OperationHeader(p, io);
  DrawItemsAndHint(p, s);
}

// Waits for keys until Return has run an operation that needs the screen rebuilt.
void MenuKeys(Program& p, Platform& io) {
  for (;;) {
    const std::string key = WaitAnyKey(p, io);
    switch (KeyActionOf(key)) {
      case ActionReturn: {
        const MenuEntry* entry = MenuEntryAt(p.currentMenu, p.currentItem);
        if (entry == nullptr) return;
        switch (entry->action) {
          case MenuAction::UseCurrentFile:
            // The screen is already up to date after ChooseFile, so the key loop goes on instead
            // of returning for a rebuild.
            ChooseFile(p, io, TitleFile::Current);
            continue;
          case MenuAction::UseLibraryFile:
            ChooseFile(p, io, TitleFile::Library);
            continue;
          case MenuAction::Quit:
            Quit(p, io);
          case MenuAction::Run:
            entry->operation(p, io);
            return;
        }
        return;
      }
      case ActionDown:
        // The first Edit item holds the highlight: Down is refused there, and Up wraps to the last
        // item only while a title is located.
        if (p.currentMenu == Menu::Edit && p.currentItem == 1) {
          io.console.Beep();
        } else {
          MoveItem(p, io, +1);
        }
        break;
      case ActionUp:
        if (p.currentMenu == Menu::Edit && p.currentItem == 1 && !p.titleLocated) {
          io.console.Beep();
        } else {
          MoveItem(p, io, -1);
        }
        break;
      case ActionLeft:
        MoveMenu(p, io, -1);
        break;
      case ActionRight:
        MoveMenu(p, io, +1);
        break;
      default:
        break;  // keys without a meaning here are ignored silently
    }
  }
}

}  // namespace

void ClearMenuDetails(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  auto blank = [&](int row, size_t count) { WriteBlanks(s, row, 1, count); };
  if (p.currentMenu == Menu::Edit) {
    if (!p.titleLocated) return;
    // Only the flag is dropped; the title and data strings stay, and their lengths still tell
    // below how much to blank.
    p.titleLocated = false;
    size_t dataLength = p.locatedData.size();
    blank(20, 7 + std::min<size_t>(p.locatedTitle.size(), 72));
    blank(21, 80);
    // The limits follow the pieces MenuDetailLines prints: data of 160 characters fills rows 21 to
    // 23, so row 24 is left alone.
    if (dataLength > 73) blank(22, 80);
    if (dataLength > 152) blank(23, 80);
    if (dataLength > 232) blank(24, 32);
  } else if (p.currentMenu == Menu::Display) {
    if (p.rangeFirstTitle != " ") blank(21, 13 + std::min<size_t>(p.rangeFirstTitle.size(), 55));
    if (p.rangeLastTitle != "~") blank(22, 13 + std::min<size_t>(p.rangeLastTitle.size(), 55));
    if (!p.rangeSearchTerm.empty()) blank(23, 13 + std::min<size_t>(p.rangeSearchTerm.size(), 55));
  }
}

void MenuLoop(Program& p, Platform& io) {
  for (;;) {
    try {
      BuildMenuScreen(p, io);
      MenuKeys(p, io);
    } catch (const ReturnToMenu&) {
      // the screen is rebuilt from CurrentMenu and CurrentItem
    }
  }
}

}  // namespace kdl
