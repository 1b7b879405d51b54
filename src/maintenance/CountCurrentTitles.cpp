/*
 * Counts by reading CURRFIL to its end inside one repeatable step, with the total kept in the
 * on-screen counter outside it.
 */
#include "maintenance/CountCurrentTitles.h"

#include "base/Tables.h"
#include "platform/files/Disk.h"
#include "recovery/RunStep.h"
#include "ui/RecordCounter.h"

namespace kdl {

int CountCurrentTitles(Program& program, Platform& io) {
  TextScreen& s = io.screen;
  s.Locate(6, 19);
  s.SetForeground(color::BlinkWhite);
  s.Print("Please wait.  Counting records in CURRFIL.");
  s.SetForeground(color::Normal);
  RecordCounter counter;
  counter.ShowLabel(io);
  TitleRecord record;
  bool retry = false;
  RunStep(program, io, LocationCode::AddCountCurrentTitles, [&] {
    // The disk prompt blanked row 25: a retry shows the label again before the count.
    if (retry) counter.ShowLabel(io);
    // Set before the first disk call, so it already holds when that call fails.
    retry = true;
    io.disk.CloseAll();
    io.disk.Open(1, TitleFileNames[CurrentIndex], OpenMode::Read);
    // A retry rereads from the first record, so 120 counted before a failure must not carry over.
    counter.count = 0;
    while (!io.disk.AtEnd(1)) {
      io.disk.ReadRecord(1, record);
      counter.Advance(io);
    }
  });
  counter.Erase(io);
  return counter.count;
}

}  // namespace kdl
