#include "app/Startup.h"

#include "app/MenuBar.h"
#include "app/OpeningScreens.h"

namespace kdl {

void RunProgram(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  s.SetColor(0, 0);
  s.Clear();
  s.SetForeground(p.scheme.Red);
  OpeningScreens(p, io);
  MonitorQuestion(p, io);
  s.SetForeground(color::Normal);
  s.SetBackground(p.scheme.Blue);
  p.activeFile = TitleFile::None;
  p.currentMenu = Menu::Setup;
  p.currentItem = 1;
  // From here on every failing step reaches the failure handler through its step runner.
  MenuLoop(p, io);
}

}  // namespace kdl
