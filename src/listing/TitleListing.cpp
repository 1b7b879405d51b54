#include "listing/TitleListing.h"

#include <algorithm>

#include "base/Tables.h"
#include "platform/files/Disk.h"
#include "records/SearchMatch.h"
#include "recovery/CapacityStop.h"
#include "recovery/RecordStep.h"
#include "recovery/RunStep.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/RecordCounter.h"

namespace kdl {

namespace {

constexpr int ActiveChannel = 1;
constexpr int PageRows = 21;           // rows written before the monitor listing pauses
constexpr size_t FirstPieceRoom = 77;  // the title, " - " and the first piece fill 80 columns
constexpr size_t PieceLength = 79;     // a continuation line: one blank and 79 characters
constexpr size_t ProtectedLines = 4;   // the printed lines of a record that a retry repeats

// Runs the listing's steps so that a retry writes on the screen where the first try did: the
// retry prompt on row 25 leaves the cursor there and the foreground at 7, and writes over the
// record counter, which is shown again once it is in use.
struct ListingSteps {
  Program& p;
  Platform& io;
  RecordCounter counter;
  bool counterShown = false;
  std::vector<std::string> printedLines;  // of the record being printed, kept for their room

  template <class Body>
  void Run(LocationCode code, Body&& body) {
    TextScreen& s = io.screen;
    const int row = s.Row(), col = s.Col(), fg = s.Foreground();
    bool retry = false;
    RunStep(p, io, code, [&] {
      if (retry && counterShown) {
        counter.ShowLabel(io);
        counter.Show(io);
      }
      retry = true;
      s.Locate(row, col);
      s.SetForeground(fg);
      body();
    });
  }
};

// A record on the screen: the title at column 3, then the data line in SchemeCyan from column 7
// (73 characters) and in rows of 79 from column 1. Returns the rows written.
int ShowRecord(Program& p, Platform& io, const TitleRecord& record) {
  TextScreen& s = io.screen;
  s.Locate(s.Row(), 3);
  s.SetForeground(color::Normal);
  s.Print(std::string_view(record.title).substr(0, MaxTitleLength));
  s.NewLine();
  s.Locate(s.Row(), 7);
  s.SetForeground(p.scheme.Cyan);
  const std::string_view data = record.data;
  s.Print(data.substr(0, 73));
  s.NewLine();
  int rows = 2;
  for (size_t from = 73; from < data.size(); from += PieceLength) {
    s.Print(data.substr(from, PieceLength));
    s.NewLine();
    ++rows;
  }
  s.SetForeground(color::Normal);
  return rows;
}

// A record on the printer. Its opening line end ends the line the printer was left on; a retry
// prints the record again from there (the printer has taken back what the failed try printed).
// A fifth line, which only a title of more than 60 characters can make necessary, is a step of
// its own.
void PrintRecord(ListingSteps& steps, const TitleRecord& record) {
  Platform& io = steps.io;
  std::vector<std::string>& lines = steps.printedLines;
  PrintedRecordLines(record.title, record.data, lines);
  steps.Run(LocationCode::PrintRecord, [&] {
    for (size_t i = 0; i < std::min(lines.size(), ProtectedLines); ++i) {
      io.printer.NewLine();
      io.printer.Print(lines[i]);
    }
  });
  for (size_t i = ProtectedLines; i < lines.size(); ++i) {
    steps.Run(LocationCode::PrintFifthPiece, [&] {
      io.printer.NewLine();
      io.printer.Print(lines[i]);
    });
  }
}

}  // namespace

bool InListRange(const Program& p, std::string_view title, std::string_view data) {
  // The defaults are no bound at all, so that the whole file is listed, titles that begin with
  // a character below the blank or above "~" (or have none) included.
  if (p.rangeFirstTitle != " " && title < std::string_view(p.rangeFirstTitle)) return false;
  if (p.rangeLastTitle != "~" && title > std::string_view(p.rangeLastTitle)) return false;
  return p.rangeSearchTerm.empty() || SearchMatch(p.rangeSearchTerm, title, data);
}

void PrintedRecordLines(std::string_view title, std::string_view data,
                        std::vector<std::string>& lines) {
  title = title.substr(0, MaxTitleLength);
  const size_t first = FirstPieceRoom - title.size();
  const size_t continuations =
      data.size() > first ? (data.size() - first + PieceLength - 1) / PieceLength : 0;
  lines.resize(1 + continuations);  // the strings kept keep their room
  lines[0].assign(title).append(" - ").append(data.substr(0, std::min(first, data.size())));
  for (size_t i = 1; i <= continuations; ++i) {
    lines[i].assign(" ").append(data.substr(first + (i - 1) * PieceLength, PieceLength));
  }
}

std::vector<std::string> PrintedRecordLines(std::string_view title, std::string_view data) {
  std::vector<std::string> lines;
  PrintedRecordLines(title, data, lines);
  return lines;
}

void ListTitles(Program& p, Platform& io, ListDestination destination) {
  TextScreen& s = io.screen;
  const bool printing = destination == ListDestination::PrinterAndMonitor;
  const std::string fileName(p.ActiveFileName());
  const std::string headingStart =
      std::string(28, ' ') + "TELEMINDER " +
      (p.activeFile == TitleFile::Library ? "LIBRARY FILE" : "CURRENT TITLES") +
      std::string(16, ' ');
  const std::string date = io.clock.Date();

  const PrintJob job(io.printer);  // a List prints nothing and leaves the printer closed
  ListingSteps steps{p, io, {}, false, {}};
  RecordCounter& counter = steps.counter;
  int listed = 0;
  int rows = 2;  // the two heading rows
  steps.Run(LocationCode::ListOpenActive, [&] {
    SetNormalColors(p, s);
    s.Clear();
    io.disk.CloseAll();
    io.disk.Open(ActiveChannel, fileName, OpenMode::Read);
    s.SetForeground(color::BrightWhite);
    s.Print(headingStart);
  });
  steps.Run(LocationCode::ListHeadingEnd, [&] {
    s.Print(date);
    s.NewLine();
    s.NewLine();
    if (printing) io.printer.Print(headingStart);
  });
  if (printing) {
    steps.Run(LocationCode::PrintHeadingEnd, [&] {
      io.printer.Print(date);
      io.printer.NewLine();
      io.printer.NewLine();
    });
  }
  s.SetForeground(color::Normal);
  counter.ShowLabel(io);
  steps.counterShown = true;

  TitleRecord record;
  // Read as every listing step runs: a retry shows the counter again and goes on at the cursor.
  const RecordStep read{LocationCode::ListReadRecord, ActiveChannel, LineLength::Cut, &counter,
                        CounterOnRetry::Whole,        true};
  while (ReadRecordStep(p, io, read, record, NoRecordHook{}, [&] { counter.Advance(io); })) {
    if (!InListRange(p, record.title, record.data)) continue;
    if (printing) PrintRecord(steps, record);
    rows += ShowRecord(p, io, record);
    ++listed;

    if (!printing && rows >= PageRows) {
      const int row = s.Row();
      s.Locate(row, 1);
      s.SetForeground(color::BrightWhite);
      s.Print("Press any key to continue or 'ESC' to return to menu.");
      rows = 0;
      const std::string& key = WaitAnyKey(p, io);
      s.SetForeground(color::Normal);
      if (key.size() == 1 && KeyCode(key) == KeyEsc) {
        counter.Erase(io);
        io.disk.CloseAll();
        return;
      }
      s.Locate(row, 1);
      s.PutChars(std::string(55, ' '));
      s.Locate(row, 1);
    }
  }

  counter.Erase(io);
  steps.counterShown = false;
  io.disk.CloseAll();
  s.SetForeground(color::Normal);
  io.console.Beep();
  if (printing) {
    steps.Run(LocationCode::PrintLastLineEnd, [&] {
      io.printer.NewLine();
      io.printer.Flush();  // the job's last step: what is left is written here
    });
    io.printer.EndJob();  // PRN closed before the last wait, so its reader sees the end now
  }
  s.Locate(s.Row(), 1);
  s.NewLine();
  s.Print("  A total of ");
  s.PrintNumber(listed);
  s.Print(" titles were printed.");
  s.NewLine();

  if (p.activeFile == TitleFile::Current && counter.count > TitleCapacity) CapacityStop(p, io);

  s.NewLine();
  s.Locate(s.Row(), 3);
  s.SetForeground(color::BrightWhite);
  s.Print("Press any key to continue.");
  WaitAnyKey(p, io);
  s.SetForeground(color::Normal);
}

}  // namespace kdl
