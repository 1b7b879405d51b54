#include "maintenance/ChangeTitle.h"

#include <string>

#include "base/Tables.h"
#include "maintenance/LocatedRecord.h"
#include "maintenance/RebuildFromWorkFile.h"
#include "maintenance/RecordEditor.h"
#include "maintenance/ShowtimeListCheck.h"
#include "platform/files/Disk.h"
#include "recovery/RunStep.h"
#include "ui/KeyWaits.h"

namespace kdl {

void ChangeTitle(Program& p, Platform& io) {
  if (!p.titleLocated) return;  // the menu offers this only with a located title

  // CURRFIL data lines hold showtimes: they are saved only when the list is valid.
  DataLineCheck check;
  if (p.activeFile == TitleFile::Current) {
    check = [&](std::string_view data) { return ShowtimeListCheck(p, io, data); };
  }
  const EditedRecord edit = RecordEditor(p, io, p.locatedTitle, p.locatedData, check);

  // However the rest ends, even by Esc at a disk prompt, nothing is held afterwards.
  p.currentItem = 1;
  if (edit.abandoned) {
    io.disk.CloseAll();
    p.titleLocated = false;
    return;
  }
  if (edit.choice == EditChoice::SaveChanges) {
    RunStep(p, io, LocationCode::ChangeWriteRecord,
            [&] { io.disk.WriteRecord(LocatedWorkChannel, edit.title, edit.data); });
  }

  TextScreen& s = io.screen;
  const std::string name(p.ActiveFileName());
  s.Locate(23, 1);
  s.PutChar(' ');
  s.Locate(25, 1);
  s.SetForeground(color::BlinkYellow);
  s.Print(std::string(23, ' ') + "Please wait.  Rebuilding " + name + "." + std::string(22, ' '));
  s.SetForeground(color::Normal);

  RebuildFromWorkFile(p, io);

  s.Locate(25, 1);
  s.SetForeground(color::Yellow);
  s.Print(std::string(15, ' ') + name + " rebuilt.  Press any key to return to menu." +
          std::string(14, ' '));
  s.SetForeground(color::Normal);
  io.console.Beep();
  WaitAnyKey(p, io);
  p.titleLocated = false;
  p.currentItem = 1;
}

}  // namespace kdl
