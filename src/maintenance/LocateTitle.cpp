// The file is read once, one record at a time, and never held whole: every record that does not
// match is copied to WFL as it is passed, so when the user keeps a match WFL already holds every
// record before it and the active file stands just after it (the LocatedRecord). A match that is
// passed over is copied too, so a continued search keeps WFL complete.
#include "maintenance/LocateTitle.h"

#include <string>

#include "base/Tables.h"
#include "maintenance/LocatedRecord.h"
#include "platform/files/Disk.h"
#include "records/SearchMatch.h"
#include "records/TitleText.h"
#include "recovery/CapacityStop.h"
#include "recovery/RecordStep.h"
#include "recovery/RunStep.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/LineEntry.h"
#include "ui/OperationHeader.h"
#include "ui/Pieces.h"
#include "ui/RecordCounter.h"

namespace kdl {

namespace {

constexpr int Active = LocatedActiveChannel;
constexpr int Work = LocatedWorkChannel;

// One search pass from the record after the last one read: true when it stopped at a match,
// which is then in `record`; false at the end of the file. Records passed are copied to WFL.
bool SearchPass(Program& p, Platform& io, const std::string& term, RecordCounter& counter,
                TitleRecord& record) {
  p.titleLocated = false;
  counter.ShowLabel(io);
  bool found = false;
  // The disk prompt blanks row 25: a retry shows the label again before the count.
  const RecordStep read{LocationCode::LocateReadRecord, Active, LineLength::Cut, &counter,
                        CounterOnRetry::Label};
  while (ReadRecordStep(p, io, read, record, NoRecordHook{}, [&] { counter.Advance(io); })) {
    if (SearchMatch(term, record.title, record.data)) {
      found = true;
      break;
    }
    RunStep(p, io, LocationCode::LocateCopyRecord,
            [&] { io.disk.CopyRecord(Active, Work, record); });
  }
  counter.Erase(io);
  if (record.title.size() > MaxTitleLength) record.title.resize(MaxTitleLength);
  if (record.data.size() > MaxDataLength) record.data.resize(MaxDataLength);
  return found;
}

// The found record over rows 11 to 15: the title, then the data line in cyan in four pieces.
void ShowRecord(Program& p, Platform& io, const TitleRecord& record) {
  TextScreen& s = io.screen;
  for (int row = 11; row <= 15; ++row) {
    s.Locate(row, 1);
    s.PutChars(std::string(80, ' '));
  }
  io.console.Beep();
  s.Locate(11, 1);
  s.Print(record.title);
  s.SetForeground(p.scheme.Cyan);
  s.Locate(12, 3);
  s.Print(Piece(record.data, 0, 73));
  s.Locate(13, 1);
  s.Print(Piece(record.data, 73, 79));
  s.Locate(14, 1);
  s.Print(Piece(record.data, 152, 79));
  s.Locate(15, 1);
  s.Print(Piece(record.data, 231, 23));
  s.SetForeground(color::Normal);
}

}  // namespace

void LocateTitle(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  SetNormalColors(p, s);
  s.Clear();
  p.operationName = "SEARCHING";
  OperationHeader(p, io);
  p.titleLocated = false;

  s.Locate(8, 3);
  const std::string entry =
      LineEntry(p, io, "Enter TITLE or other SEARCH TERM or 'RETURN' if done: ");
  io.disk.CloseAll();
  if (entry.empty()) return;

  const std::string fileName(p.ActiveFileName());
  std::string term;
  RunStep(p, io, LocationCode::LocateOpenFiles, [&] {
    term = UpperCaseInput(entry);
    io.disk.Open(Active, fileName, OpenMode::Read);
    io.disk.Open(Work, WorkFileName, OpenMode::Write);
  });
  RecordCounter counter;
  TitleRecord record;

  for (;;) {
    const bool found = SearchPass(p, io, term, counter, record);
    if (p.activeFile == TitleFile::Current && counter.count > TitleCapacity) CapacityStop(p, io);

    if (!found) {
      io.console.Beep();
      s.Locate(20, 15);
      s.SetForeground(color::BrightWhite);
      s.Print("Title not found.  Press any key to return to menu.");
      WaitAnyKey(p, io);
      s.SetForeground(color::Normal);
      io.disk.CloseAll();
      return;
    }

    ShowRecord(p, io, record);
    s.Locate(17, 3);
    s.Print("Press 'ESC' for EDIT menu or 'RETURN' to continue searching:");
    if (KeyCode(WaitEscOrReturn(p, io)) == KeyEsc) {
      p.locatedTitle = record.title;
      p.locatedData = record.data;
      p.titleLocated = true;
      p.currentItem = 2;
      return;  // the LocatedRecord's files stay open
    }
    s.Locate(17, 3);
    s.PutChars(std::string(65, ' '));
    // Whole, as it stands in the file: the cut is only for the screen.
    RunStep(p, io, LocationCode::LocateCopyShownRecord,
            [&] { io.disk.CopyRecord(Active, Work, record); });
  }
}

}  // namespace kdl
