// The program-wide state: everything that lives from start-up to the end of the run.
// Operations read and change it; nothing of it is stored on disk.
#pragma once

#include <string>

#include "base/Tables.h"

namespace kdl {

struct Program {
  ColorScheme scheme = ColorMonitorScheme;

  std::string activeFile = " ";  // "CURRFIL", "LIBFIL" or a single space while none is chosen
  int activeFileIndex = 0;       // 2 CURRFIL, 1 LIBFIL, 0 none
  int currentMenu = 1;           // 1 SETUP, 2 EDIT, 3 MODIFY, 4 DISPLAY
  int currentItem = 1;
  std::string operationName;

  int titleLocated = No;
  std::string locatedTitle;  // the LocatedRecord held in memory (cut to 72 and 254)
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

  int pauseSeconds = 2;
  std::string lastKey;  // one character, or a zero and the scan code

  std::string_view ActiveFileName() const { return TitleFileNames.at(activeFileIndex); }
};

}  // namespace kdl
