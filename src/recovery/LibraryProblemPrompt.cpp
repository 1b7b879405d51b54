#include "recovery/LibraryProblemPrompt.h"

#include <string>

#include "base/Tables.h"
#include "platform/files/Disk.h"
#include "ui/KeyWaits.h"

namespace kdl {

LibraryChoice LibraryProblemPrompt(Program& program, Platform& io) {
  TextScreen& s = io.screen;
  s.Locate(23, 10);
  s.SetForeground(color::BlinkYellow);
  s.Print("There's a problem trying to read your library file (LIBFIL).");
  s.NewLine();
  s.SetForeground(color::Yellow);
  s.Print(" Check disk/drive and hit 'R' to retry, 'C' to continue without using LIBFIL,");
  s.NewLine();  // on row 24: the two lines scroll up to rows 22 and 23
  s.PutChars(std::string(24, ' '));
  s.Print("or 'M' to return to the menu.");
  for (;;) {
    const std::string& key = WaitAnyKey(program, io);
    io.disk.Close(1);
    switch (KeyCode(key)) {
      case 'm':
      case 'M':
        return LibraryChoice::Menu;
      case 'c':
      case 'C':
        return LibraryChoice::WithoutLibrary;
      case 'r':
      case 'R':
        // Blanks rows 22 to 24; the last blank, at row 24, column 80, scrolls the screen.
        s.Locate(22, 1);
        for (int row = 0; row < 3; ++row) s.PutChars(std::string(80, ' '));
        return LibraryChoice::Retry;
      default:
        break;  // extended keys start with 0 and are ignored too
    }
  }
}

}  // namespace kdl
