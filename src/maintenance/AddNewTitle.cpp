// Each pass starts from a fresh ADDING screen: for CURRFIL the room left is shown (the file is
// counted only while nothing has been added, later passes add the records written since), the
// active file is opened for appending, and one title is asked for. The record of a pass is
// appended before the next pass begins, so every record written is on disk before the next
// title is asked for. The time form (12- or 24-hour) is asked for with the first CURRFIL title
// of the operation and kept for the rest of the run.
#include "maintenance/AddNewTitle.h"

#include <optional>
#include <string>

#include "maintenance/CountCurrentTitles.h"
#include "maintenance/ShowtimeEntryScreen.h"
#include "platform/files/Disk.h"
#include "records/TitleText.h"
#include "recovery/CapacityStop.h"
#include "recovery/LocationCode.h"
#include "recovery/RunStep.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/LineEntry.h"
#include "ui/OperationHeader.h"
#include "ui/Pieces.h"
#include "ui/TimedPause.h"

namespace kdl {

namespace {

constexpr int TitleRow = 12;
constexpr int TitleTextColumn = 41;  // after "   Enter new title or 'RETURN' if done: "
constexpr int DataRow = 14;

class Adding {
 public:
  Adding(Program& program, Platform& io)
      : p_(program),
        io_(io),
        s_(io.screen),
        current_(program.activeFile == TitleFile::Current),
        channel_(program.ActiveFileIndex()) {}

  void Run();

 private:
  // False when no more records may be added: back to the menu.
  bool RoomLeft();
  void MaximumReachedNotice();
  void LastTitleEntered();
  // The title typed, upper-cased; nothing when Return alone was pressed.
  std::optional<std::string> AskTitle();
  // The data line of a LIBFIL title; nothing (after the message) when the entry was empty.
  std::optional<std::string> AskLibraryData();
  void AskTimeMode();
  void WriteRecord(const std::string& title, const std::string& data);
  void Added(const std::string& title) {
    ++recordsAdded_;
    lastTitle_ = title;
  }

  Program& p_;
  Platform& io_;
  TextScreen& s_;
  bool current_;  // CURRFIL, else LIBFIL
  int channel_;

  int recordsAdded_ = 0;  // records written since the operation was chosen
  int storedCount_ = 0;   // records CURRFIL held when the operation began
  std::string lastTitle_;
};

bool Adding::RoomLeft() {
  if (recordsAdded_ == 0) {
    storedCount_ = CountCurrentTitles(p_, io_);
    if (storedCount_ > TitleCapacity) CapacityStop(p_, io_);
    if (storedCount_ == TitleCapacity) {
      MaximumReachedNotice();
      return false;
    }
    s_.SetColor(color::Yellow, p_.scheme.Blue);
    s_.Locate(6, 7);
    s_.Print("CURRFIL now holds ");
    s_.PrintNumber(storedCount_);
    s_.Print(" records.  You may add up to ");
    s_.PrintNumber(TitleCapacity - storedCount_);
    s_.Print(" more records.");
    s_.Locate(10, 27);
    s_.Print("Press any key to continue.");
    SetNormalColors(p_, s_);
    WaitAnyKey(p_, io_);
    WriteBlanks(s_, 6, 4, 76);
    WriteBlanks(s_, 10, 27, 26);
    return true;
  }
  if (storedCount_ + recordsAdded_ >= TitleCapacity) {
    MaximumReachedNotice();
    return false;
  }
  SetNormalColors(p_, s_);
  s_.Locate(6, 26);
  s_.Print("You may add ");
  s_.PrintNumber(TitleCapacity - storedCount_ - recordsAdded_);
  s_.Print(" more records.");
  return true;
}

void Adding::MaximumReachedNotice() {
  s_.SetColor(color::BlinkYellow, p_.scheme.Blue);
  s_.Locate(6, 10);
  s_.Print("CURRFIL now holds the maximum number of records allowed (");
  s_.PrintNumber(TitleCapacity);
  s_.Print(").");
  s_.SetForeground(color::Yellow);
  s_.Locate(8, 10);
  s_.Print("One or more records must be deleted before more can be added.");
  s_.Locate(10, 27);
  s_.Print("Press any key to continue.");
  SetNormalColors(p_, s_);
  WaitAnyKey(p_, io_);
  io_.disk.CloseAll();
}

// The blank before the title is an item of its own, so a title of up to 56 characters stays on
// row 10 and a longer one starts at column 1 of row 11.
void Adding::LastTitleEntered() {
  SetNormalColors(p_, s_);
  s_.Locate(10, 4);
  s_.Print("Last title entered: ");
  s_.SetColor(p_.scheme.Blue, p_.scheme.Cyan);
  s_.Print(" ");
  s_.Print(lastTitle_);
  s_.Print(" ");
  SetNormalColors(p_, s_);
}

std::optional<std::string> Adding::AskTitle() {
  for (;;) {
    SetNormalColors(p_, s_);
    s_.Locate(TitleRow, 1);
    const std::string typed = LineEntry(p_, io_, "   Enter new title or 'RETURN' if done: ");
    if (typed.empty()) return std::nullopt;
    if (typed.size() <= static_cast<size_t>(MaxTitleLength)) return UpperCaseInput(typed);

    io_.console.Beep();
    s_.SetColor(color::Yellow, p_.scheme.Blue);
    s_.Locate(14, 1);
    s_.Print("Title too long!  Must be less than 72 characters; try again.");
    SetNormalColors(p_, s_);
    WriteBlanks(s_, TitleRow, TitleTextColumn, 40);
    WriteBlanks(s_, TitleRow + 1, 1, 80);
    // A very long entry ran on past row 13: what the message does not cover goes as well.
    const int shownTo = TitleTextColumn - 1 + static_cast<int>(typed.size());  // cells from row 12
    if (shownTo > 2 * TextScreen::Cols + 60) WriteBlanks(s_, 14, 61, 20);
    if (shownTo > 3 * TextScreen::Cols) WriteBlanks(s_, 15, 1, 80);
  }
}

std::optional<std::string> Adding::AskLibraryData() {
  SetNormalColors(p_, s_);
  s_.Locate(6, 3);
  s_.Print("Entries must be under 255 characters long (anything over 254 will be lost).");
  s_.Locate(7, 1);
  s_.Print("  Remember program will convert 'H.MM' strings in data records to clock time.");
  // Under the cell of the 255th character: 50 + 80 + 80 + 45 from row 14, column 31.
  s_.Locate(18, 45);
  s_.PutChar(box::UpArrow);
  s_.Locate(19, 45);
  s_.Print("254 characters");
  WriteBlanks(s_, DataRow, 1, 80);  // a "Title too long!" message may still stand there
  s_.Locate(DataRow, 1);
  std::string data = LineEntry(p_, io_, "   Enter data for this title: ");
  if (data.empty()) {
    io_.console.Beep();
    s_.SetColor(color::BrightWhite, p_.scheme.Blue);
    s_.Locate(s_.Row() + 3, 1);
    s_.Print("No addition made; try again.");
    SetNormalColors(p_, s_);
    WriteBlanks(s_, TitleRow, TitleTextColumn, 40);
    WriteBlanks(s_, TitleRow + 1, 1, 35);
    return std::nullopt;
  }
  if (data.size() > static_cast<size_t>(MaxDataLength)) data.resize(MaxDataLength);
  return data;
}

void Adding::AskTimeMode() {
  s_.SetColor(color::Yellow, p_.scheme.Blue);
  s_.Locate(16, 4);
  s_.Print("Use Military time (24-hours) or Civilian time (12-hours)?  Enter M or C:   ");
  std::string label;
  while (label.empty()) {
    const std::string& key = WaitAnyKey(p_, io_);
    if (key == "m" || key == "M") {
      p_.timeMode = TimeMilitary;
      label = "Military (24";
    } else if (key == "c" || key == "C") {
      p_.timeMode = TimeCivilian;
      label = "Civilian (12";
    } else {
      io_.console.Beep();
    }
  }
  s_.SetForeground(color::BlinkYellow);
  s_.Locate(16, 1);
  s_.Print(std::string(22, ' ') + "Installing " + label + "-hour) time." + std::string(22, ' '));
  SetNormalColors(p_, s_);
  TimedPause(io_);
}

void Adding::WriteRecord(const std::string& title, const std::string& data) {
  RunStep(p_, io_, LocationCode::AddWriteRecord,
          [&] { io_.disk.WriteRecord(channel_, title, data); });
  Added(title);
  SetNormalColors(p_, s_);
}

void Adding::Run() {
  for (;;) {
    SetNormalColors(p_, s_);
    s_.Clear();
    p_.operationName = "ADDING";
    OperationHeader(p_, io_);
    if (current_ && !RoomLeft()) return;

    io_.disk.CloseAll();
    RunStep(p_, io_, LocationCode::AddOpenActive,
            [&] { io_.disk.Open(channel_, p_.ActiveFileName(), OpenMode::Append); });
    if (recordsAdded_ > 0) LastTitleEntered();

    for (;;) {
      const std::optional<std::string> title = AskTitle();
      if (!title) {
        io_.disk.CloseAll();
        return;
      }
      if (!current_) {
        const std::optional<std::string> data = AskLibraryData();
        if (!data) continue;  // the title is dropped; a new one is asked for
        WriteRecord(*title, *data);
        break;
      }
      if (recordsAdded_ == 0) AskTimeMode();
      const ShowtimeEntryResult entry = ShowtimeEntryScreen(p_, io_, *title, channel_);
      if (entry.end == ShowtimeEntryEnd::Finished) WriteRecord(*title, entry.showtimeList);
      if (entry.end == ShowtimeEntryEnd::Written) Added(*title);
      break;
    }
  }
}

}  // namespace

void AddNewTitle(Program& program, Platform& io) {
  Adding adding(program, io);
  adding.Run();
}

}  // namespace kdl
