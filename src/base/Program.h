// The program-wide state: everything that lives from start-up to the end of the run.
// Operations read and change it; nothing of it is stored on disk.
#pragma once

#include <string>

#include "base/Tables.h"

namespace kdl {

// The title file the EDIT, MODIFY and DISPLAY menus work on; its value is its index in
// TitleFileNames (and the channel the file is read on).
enum class TitleFile : int {
  None = 0,  // none chosen yet: only the SETUP menu is open
  Library = LibraryIndex,
  Current = CurrentIndex,
};

// The four menus of the menu bar, from left to right.
enum class Menu : int { Setup = 1, Edit = 2, Modify = 3, Display = 4 };

struct Program {
  ColorScheme scheme = ColorMonitorScheme;

  TitleFile activeFile = TitleFile::None;
  Menu currentMenu = Menu::Setup;
  int currentItem = 1;
  std::string operationName;

  bool titleLocated = false;  // TitleLocated: a LocatedRecord is held
  std::string locatedTitle;   // the LocatedRecord held in memory (cut to 72 and 254)
  std::string locatedData;

  std::string rangeFirstTitle = " ";  // a single space: no first title
  std::string rangeLastTitle = "~";   // a tilde: no last title
  std::string rangeSearchTerm;        // empty: no term

  int timeMode = TimeCivilian;
  int firstWeekday = 4;  // WED
  std::string scheduleStartText = "01";
  int scheduleStart = 1;
  std::string scheduleEndText = "32";
  int scheduleEnd = 32;

  std::string lastKey;  // one character, or a zero and the scan code

  // "CURRFIL", "LIBFIL", or empty while none is chosen.
  std::string_view ActiveFileName() const { return TitleFileNames.at(ActiveFileIndex()); }
  int ActiveFileIndex() const { return static_cast<int>(activeFile); }
};

}  // namespace kdl
