#include "maintenance/DeleteTitle.h"

#include <string>

#include "base/Tables.h"
#include "maintenance/RebuildFromWorkFile.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"

namespace kdl {

void DeleteTitle(Program& p, Platform& io) {
  if (!p.titleLocated) return;  // the menu offers this only with a located title
  TextScreen& s = io.screen;
  SetNormalColors(p, s);
  s.Clear();
  p.operationName = "DELETING";
  OperationHeader(p, io);
  const std::string name(p.ActiveFileName());
  s.Locate(8, 12);
  s.SetForeground(color::BlinkYellow);
  s.Print("Please wait.  Deleting title and rebuilding " + name + ".");
  s.SetForeground(color::Normal);

  // Back at Locate title with nothing held, also after Esc at a disk prompt of the rebuild.
  p.currentMenu = Menu::Edit;
  p.currentItem = 1;
  RebuildFromWorkFile(p, io);  // nothing takes the found record's place

  io.console.Beep();
  s.Locate(8, 12);
  s.SetForeground(color::Yellow);
  s.Print("    Title deleted.  Press any key to return to menu." + std::string(16, ' '));
  s.SetForeground(color::Normal);
  WaitAnyKey(p, io);
  p.titleLocated = false;
}

}  // namespace kdl
