/*
 * Formats showings as lines of text and sends them to the screen and, with hard copy, to the
 * printer. WriteScheduleHeader comes first, since it starts the screen line count that
 * WriteScheduleDate raises and SchedulePause puts back to 0. Printing runs inside ScheduleStep
 * bodies, which may run again after a printer failure, so a body must hold only work that can be
 * repeated. The last printing step of a date is picked out beforehand, so that output is flushed
 * before a wait for a key.
 */
#include "schedule/ScheduleOutput.h"

#include <algorithm>

#include "base/ProgramEnd.h"
#include "platform/files/Disk.h"
#include "records/ShowtimeSyntax.h"
#include "schedule/LibraryData.h"
#include "schedule/ScheduleStep.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"

namespace kdl {

namespace {

// Keeps the tens and units only, with a leading zero: 5 gives "05". Expects n not to be negative.
std::string TwoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

void PrintLine(Platform& io, std::string_view text) {
  io.printer.Print(text);
  io.printer.NewLine();
}

}  // namespace

// The suffix is two characters wide in every case, so the columns after it stay aligned. 1230
// stays 12:30 pm, 1305 becomes 1:05 pm, and 0030 becomes 1230, shown as 12:30 am.
CivilianClock CivilianTime(int hhmm) {
  std::string_view suffix;
  if (hhmm > 1200) {
    suffix = "pm";
    if (hhmm >= 1300) hhmm -= 1200;
  } else if (hhmm < 1200) {
    suffix = "am";
    if (hhmm < 100) {
      hhmm += 1200;
      if (hhmm == 1200) suffix = "m ";
    }
  } else {
    suffix = "n ";
  }
  return {hhmm / 100, hhmm % 100, suffix};
}

std::string ChannelField(std::string_view channel) {
  // The min keeps the unsigned subtraction from wrapping; a channel longer than three characters
  // is written whole and pushes the title to the right.
  std::string field(3 - std::min<size_t>(channel.size(), 3), ' ');
  field += channel;
  return field;
}

std::string ShowingLine(std::string_view token, std::string_view title, int timeMode) {
  // The low four digits of the key are the time as HHMM.
  const int hhmm = ShowtimeKey(token) % 10000;
  std::string line;
  if (timeMode == TimeCivilian) {
    const CivilianClock clock = CivilianTime(hhmm);
    // The blank before a one-digit hour keeps the time seven characters wide, as in " 9:05pm" and
    // "12:30am".
    line = (clock.hour < 10 ? " " : "") + std::to_string(clock.hour) + ":" +
           TwoDigits(clock.minute) + std::string(clock.suffix);
  } else {
    line = " " + TwoDigits(hhmm / 100) + TwoDigits(hhmm % 100);
  }
  line += " " + ChannelField(ShowtimeChannel(token)) + "  ";
  line += title;
  return line;
}

std::string PrinterDayHeading(int date, std::string_view weekday) {
  return std::string(14, ' ') + "--" + NumberField(date) + "  " + std::string(weekday) + " --";
}

void WriteScheduleHeader(Program& p, Platform& io, ViewingSchedule& schedule) {
  TextScreen& s = io.screen;
  const int blue = p.scheme.Blue;
  schedule.headerWritten = true;
  const std::string titleLine =
      std::string(27, ' ') + "TELEMINDER VIEWING SCHEDULE" + std::string(16, ' ') + io.clock.Date();

  s.SetColor(color::BrightWhite, blue);
  s.NewLine();
  s.NewLine();
  s.NewLine();
  s.Print(titleLine);  // 80 characters: its line end leaves one more blank row on the screen
  s.NewLine();
  s.NewLine();
  s.NewLine();
  // The screen already has its title block, so a retry of this step repeats the printed lines
  // alone.
  if (schedule.Printing()) {
    ScheduleStep(p, io, LocationCode::ScheduleTitleBlock, [&] {
      PrintLine(io, titleLine);
      io.printer.NewLine();
      io.printer.NewLine();
    });
  }

  const bool civilian = p.timeMode == TimeCivilian;
  const std::string heading = civilian ? "  TIME   CH   TITLE" : " TIME  CH   TITLE";
  const std::string rule =
      civilian ? "--" + std::string(ScheduleColumnRule) : std::string(ScheduleColumnRule);
  // Here the screen rows are part of the body: a retry writes them again over the same rows,
  // because ScheduleStep puts the cursor back first.
  ScheduleStep(p, io, civilian ? LocationCode::ScheduleColumns12 : LocationCode::ScheduleColumns24,
               [&] {
                 s.Print(heading);
                 s.NewLine();
                 s.Print(rule);
                 s.NewLine();
                 if (schedule.Printing()) {
                   PrintLine(io, heading);
                   PrintLine(io, rule);
                   io.printer.NewLine();
                   io.printer.Flush();  // the first date's overflow prompt may wait next
                 }
               });
  s.SetColor(color::Normal, blue);
  schedule.screenLineCount = 5;
}

void SchedulePause(Program& p, Platform& io, ViewingSchedule& schedule) {
  TextScreen& s = io.screen;
  s.SetColor(color::BrightWhite, p.scheme.Blue);
  s.Print("Press any key to continue or 'ESC' to return to menu.");
  // The row is noted before the wait so that the prompt, 53 characters long, can be blanked in
  // place and the schedule goes on over it.
  const int row = s.Row();
  if (KeyCode(WaitAnyKey(p, io)) == KeyEsc) {
    // The files are closed before the exception leaves the schedule, as no caller here gets
    // control back to do it.
    io.disk.CloseAll();
    throw ReturnToMenu{};
  }
  s.Locate(row, 1);
  s.PutChars(std::string(53, ' '));
  s.Locate(row, 1);
  schedule.screenLineCount = 0;
  SetNormalColors(p, s);
}

void WriteScheduleDate(Program& p, Platform& io, ViewingSchedule& schedule, int date,
                       const std::vector<DayShowing>& day) {
  TextScreen& s = io.screen;
  const int blue = p.scheme.Blue;
  const bool printing = schedule.Printing();
  const std::string_view weekday = schedule.WeekdayOf(date);
  const std::string printerHeading = PrinterDayHeading(date, weekday);

  // Pausing before the heading keeps it from being the last thing on a full screen.
  if (!printing && schedule.screenLineCount > 20) SchedulePause(p, io, schedule);
  s.SetColor(color::BrightWhite, blue);
  s.NewLine();
  s.NewLine();
  s.Tab(13);
  s.Print(NumberField(date) + "  " + std::string(weekday));
  s.NewLine();
  s.SetColor(color::Normal, blue);
  schedule.screenLineCount += 3;
  // The date's last printing step writes out all that is printed: a wait for a key may follow
  // (the next date's overflow prompt, the closing prompt).
  size_t lastPrinted = day.size();  // the showing with the last printing step; none: the heading
  for (size_t i = 0; i < day.size(); ++i) {
    // A "-" on date 1 has no printing step and can't be the last. For date 1 with a film and then
    // "-", lastPrinted is 0; with "-" alone it stays at day.size() and the heading does the flush.
    if (schedule.Title(day[i].title).title != PageBreakTitle || date > 1) lastPrinted = i;
  }
  if (printing) {
    if (date > 1) ScheduleStep(p, io, LocationCode::ScheduleDateGap, [&] { io.printer.NewLine(); });
    ScheduleStep(p, io, LocationCode::ScheduleDateHeading, [&] {
      PrintLine(io, printerHeading);
      if (lastPrinted == day.size()) io.printer.Flush();
    });
  }

  const bool civilian = p.timeMode == TimeCivilian;
  for (size_t i = 0; i < day.size(); ++i) {
    const DayShowing& showing = day[i];
    const bool last = i == lastPrinted;
    const std::string& title = schedule.Title(showing.title).title;
    const std::string_view channel = ShowtimeChannel(showing.token);
    // Null for a token without a channel.
    ChannelEntry* entry = channel.empty() ? nullptr : schedule.channels.Find(channel);
    const int hhmm = ShowtimeKey(showing.token) % 10000;

    if (title == PageBreakTitle) {
      if (printing && date > 1) {
        ScheduleStep(p, io, LocationCode::ScheduleNewPage, [&] {
          io.printer.FormFeed();
          io.printer.NewLine();
          PrintLine(io, printerHeading);
          if (last) io.printer.Flush();
        });
      }
      // A page break takes no screen row, no line count and no library data.
      continue;
    }
    // At a count of 21 a 24-hour line waits for a key, while a 12-hour line still goes out and the
    // next one waits.
    if (!printing && schedule.screenLineCount > (civilian ? 21 : 20)) {
      SchedulePause(p, io, schedule);
    }
    const std::string line = ShowingLine(showing.token, title, p.timeMode);
    s.Print(line);
    s.NewLine();
    ++schedule.screenLineCount;
    const bool libraryData = schedule.library.DataFor(title) != nullptr;
    if (printing) {
      ScheduleStep(
          p, io, civilian ? LocationCode::ScheduleShowing12 : LocationCode::ScheduleShowing24, [&] {
            PrintLine(io, line);
            // With library data to follow, this line isn't the end of the date's output, so the
            // flush is left out here and `last` is handed on to WriteLibraryData.
            if (last && !libraryData) io.printer.Flush();
          });
    }
    WriteLibraryData(p, io, schedule, title, hhmm, entry, last);
  }
}

void EndOfSchedule(Program& p, Platform& io, ViewingSchedule& schedule) {
  if (schedule.Printing()) return;
  TextScreen& s = io.screen;
  s.NewLine();
  s.SetColor(color::BrightWhite, p.scheme.Blue);
  s.Print(std::string(13, ' ') + "Schedule completed.  ");
  if (schedule.channels.HoldsAny()) {
    s.Print("Press any key for Channel Summaries.");
    const int row = s.Row();
    WaitAnyKey(p, io);
    s.Locate(row, 13);
    // From column 13, 58 blanks reach column 70, where the prompt ends, so "Schedule completed."
    // is wiped along with it.
    s.PutChars(std::string(58, ' '));
    s.NewLine();
  }
}

}  // namespace kdl
