#include "maintenance/ClearFile.h"

#include <string>

#include "base/Tables.h"
#include "platform/files/Disk.h"
#include "platform/files/MonthFile.h"
#include "recovery/RunStep.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"

namespace kdl {

void ClearFile(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  SetNormalColors(p, s);
  s.Clear();
  p.operationName = "CLEARING";
  OperationHeader(p, io);
  s.Locate(8, 10);
  s.SetForeground(color::BlinkYellow);
  s.Print("WARNING: This operation will remove all data from this file.");
  s.Locate(10, 19);
  s.SetForeground(color::Yellow);
  s.Print("Do you want to continue? (Enter Y or N): ");
  for (;;) {
    const std::string& key = WaitAnyKey(p, io);
    if (key == "Y" || key == "y") break;
    if (key == "N" || key == "n") {
      s.SetForeground(color::Normal);
      return;
    }
    io.console.Beep();
  }
  s.Locate(10, 19);
  s.PutChars(std::string(42, ' '));

  // The empty file takes the old one's place in one step, like every other rewrite: a failure
  // on the way leaves the old content whole. CURRFIL's month (MONTH) goes first, and for good,
  // so that showings typed after the clear are never rolled away as that month's, even when
  // the program stops between the two.
  const std::string name(p.ActiveFileName());
  RunStep(p, io, LocationCode::ClearEmptyFile, [&] {
    io.disk.CloseAll();
    if (p.activeFile == TitleFile::Current) ForgetCurrfilMonth(io.disk.Files());
    io.disk.Open(1, name, OpenMode::Replace);
    io.disk.Commit(1);
  });

  s.Locate(8, 1);
  s.SetForeground(color::Yellow);
  s.Print(std::string(15, ' ') + name + " cleared.  Press any key to return to menu.        ");
  WaitAnyKey(p, io);
  s.SetForeground(color::Normal);
}

}  // namespace kdl
