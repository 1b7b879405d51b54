/*
 * Turns the showtime text of each title into slots, counts showings per channel on the way, and
 * then hands out the showings date by date in time order. ComposeShowings must run first: it fills
 * the slots and marks the date index as stale, and the first CollectDayShowings after it rebuilds
 * that index for all dates at once. A title with a syntax error, or a date with too many showings,
 * brings up a prompt where Return drops the excess and Esc closes the files and throws
 * ReturnToMenu.
 */
#include "schedule/ScheduleComposing.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/ProgramEnd.h"
#include "platform/files/Disk.h"
#include "records/ShowtimeSyntax.h"
#include "schedule/ScheduleOutput.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/TimedPause.h"

namespace kdl {

namespace {

constexpr size_t SyntaxTitleLength = 51;

// Blanks a row without moving the cursor, so that blanking row 24 does not scroll the screen.
void BlankRow(TextScreen& s, int row) {
  const Cell blank{' ', static_cast<unsigned char>(s.Foreground()),
                   static_cast<unsigned char>(s.Background())};
  for (int col = 1; col <= TextScreen::Cols; ++col) s.SetCell(row, col, blank);
}

[[noreturn]] void AbandonSchedule(Platform& io) {
  io.disk.CloseAll();
  throw ReturnToMenu{};
}

// The prompt after a title whose showtimes break the rules. Returns when the user has chosen to
// drop the title; the progress row may have moved up if the prompt scrolled the screen.
void SyntaxErrorPrompt(Program& p, Platform& io, const ScheduleTitle& title, int& progressRow) {
  TextScreen& s = io.screen;
  const int blue = p.scheme.Blue;
  s.NewLine();
  s.NewLine();
  io.console.Beep();
  s.SetColor(color::BlinkYellow, blue);
  const std::string padding(static_cast<size_t>(SyntaxErrorPadding(title.title)), ' ');
  s.Print(padding);
  s.Print("Syntax error(s) in data for ");
  s.Print(std::string_view(title.title).substr(0, SyntaxTitleLength));
  s.Print(padding);
  s.NewLine();
  s.SetColor(color::Yellow, blue);
  // The message always takes two rows (its trailing blanks never fit on the first), so the
  // prompt stands four rows below the progress row unless the screen scrolled.
  const int promptRow = s.Row();
  // Example: from progress row 22 the prompt would stand on row 26; if it stands on 24, the screen
  // scrolled by two and the progress row is now 20.
  progressRow -= std::max(0, progressRow + 4 - promptRow);
  s.Print("Press 'RETURN' to delete title and continue or press 'ESC' to abandon schedule.");
  io.console.Tell("Syntax error(s) in data for " + title.title + ": left out of the schedule.");
  if (KeyCode(WaitEscOrReturn(p, io)) == KeyEsc) AbandonSchedule(io);
  // The progress row itself is kept, since the dots go on there.
  for (int row = progressRow + 2; row <= promptRow; ++row) BlankRow(s, row);
}

void OverflowPrompt(Program& p, Platform& io, int date) {
  TextScreen& s = io.screen;
  s.NewLine();
  s.NewLine();
  s.SetColor(color::Yellow, p.scheme.Blue);
  s.Print("Maximum number of titles per day (");
  s.PrintNumber(MaxTitlesPerDay);
  s.Print(") has been exceeded for next date (");
  s.PrintNumber(date);
  s.Print(").");
  s.NewLine();
  s.Print("  Press 'RETURN' to delete further titles for next date and continue schedule");
  s.NewLine();
  s.Print("  or press 'ESC' to return to menu: ");
  io.console.Tell("Maximum number of titles per day (" + NumberField(MaxTitlesPerDay) +
                  ") has been exceeded for next date (" + NumberField(date) +
                  "). Further titles for that date left out.");
  if (KeyCode(WaitEscOrReturn(p, io)) == KeyEsc) AbandonSchedule(io);
  SetNormalColors(p, s);
}

}  // namespace

void CountChannel(ChannelTable& channels, std::string_view id) {
  ChannelEntry* entry = channels.Find(id);
  if (entry == nullptr) {
    auto free = std::find_if(channels.entries.begin(), channels.entries.end(),
                             [](const ChannelEntry& e) { return e.id.empty(); });
    // A full table leaves a new channel uncounted; the overflow flag later brings up the note
    // under the summary. Channels already in the table are still counted.
    if (free == channels.entries.end()) {
      channels.overflow = true;
      return;
    }
    *free = ChannelEntry{std::string(id)};
    entry = &*free;
  }
  ++entry->showingsInFile;
  // A title with three showings on one channel adds three to showingsInFile but one to
  // titlesInFile. This relies on the flags being cleared between titles.
  if (!entry->currentTitle) {
    ++entry->titlesInFile;
    entry->currentTitle = true;
  }
}

void ClearCurrentTitleFlags(ChannelTable& channels) {
  for (ChannelEntry& e : channels.entries) e.currentTitle = false;
}

bool ComposeTitle(ScheduleTitle& title, ChannelTable& channels) {
  title.slots.clear();
  const std::vector<ListedShowtime> list = SplitShowtimeList(title.data);
  const size_t counted = CountedShowtimes(list);
  for (size_t i = 0; i < counted; ++i) {
    const std::string_view token = list[i].token;
    title.slots.emplace_back(token);
    // A token of 6 characters or fewer is still a showing but adds to no channel.
    if (token.size() > 6) CountChannel(channels, ShowtimeChannel(token));
  }
  // An empty list passes too and gives a title without slots.
  if (counted == list.size()) return true;
  // The token that breaks the rules is taken too; the 21st is not.
  if (counted < static_cast<size_t>(MaxShowtimesPerTitle))
    title.slots.emplace_back(list[counted].token);
  return false;
}

// Blanks on each side of the message, with a title over 51 characters counted as 51. A title of 20
// gives (56 - 20 + 1) / 2 = 18, so the message is 18 + 28 + 20 + 18 = 84 characters.
int SyntaxErrorPadding(std::string_view title) {
  const int length = static_cast<int>(std::min(title.size(), SyntaxTitleLength));
  return (56 - length + 1) / 2;
}

void ComposeShowings(Program& p, Platform& io, ViewingSchedule& schedule) {
  TextScreen& s = io.screen;
  const int blue = p.scheme.Blue;
  s.SetColor(color::BrightWhite, blue);
  s.Print("Composing schedule");
  s.SetColor(color::Normal, blue);
  s.Print("...");
  // Where the next dot goes; the syntax prompt moves the cursor away and may scroll the screen, so
  // both are needed to come back.
  int progressRow = s.Row();
  int dotCol = s.Col();

  schedule.totalShowings = 0;
  // An index built from earlier slots must not be used again.
  schedule.showingsIndexed = false;
  int number = 0;
  for (ScheduleTitle& title : schedule.titles) {
    if (++number % 5 == 0) {
      s.Print(".");
      dotCol = s.Col();
    }
    if (ComposeTitle(title, schedule.channels)) {
      schedule.totalShowings += static_cast<int>(title.slots.size());
    } else {
      SyntaxErrorPrompt(p, io, title, progressRow);
      // ComposeTitle leaves the slots up to the faulty one in place, and CollectDayShowings would
      // index them. The channel counts made for them stay.
      title.slots.clear();  // no showings in this schedule; CURRFIL is not changed
      s.Locate(progressRow, dotCol);
      s.SetColor(color::Normal, blue);
    }
    ClearCurrentTitleFlags(schedule.channels);
  }

  s.NewLine();
  s.NewLine();
  s.Print("    This file includes");
  s.PrintNumber(schedule.totalShowings);
  s.Print("showings of");
  // Dropped titles are included in this number, though their showings are not in the total.
  s.PrintNumber(static_cast<long long>(schedule.titles.size()));
  s.Print("titles.");
  TimedPause(io, 3);
  s.NewLine();
  s.NewLine();
  s.NewLine();
}

std::vector<DayShowing> CollectDayShowings(Program& p, Platform& io, ViewingSchedule& schedule,
                                           int date) {
  if (!schedule.showingsIndexed) {
    for (auto& showings : schedule.showingsByDate) showings.clear();
    int number = 0;
    for (const ScheduleTitle& title : schedule.titles) {
      // Counts dropped titles as well, so the number is the title's position in schedule.titles,
      // from 1.
      ++number;
      for (const std::string& token : title.slots) {
        // The key divided by 10000 is the date: 152030 goes under 15. The quotient must be a valid
        // index, which rests on slots holding tokens that passed the syntax rules.
        schedule.showingsByDate[static_cast<size_t>(ShowtimeKey(token) / 10000)].push_back(
            DayShowing{token, number});
      }
    }
    schedule.showingsIndexed = true;
  }
  std::vector<DayShowing> day;
  if (date < 1 || date >= static_cast<int>(schedule.showingsByDate.size())) return day;
  for (const DayShowing& showing : schedule.showingsByDate[static_cast<size_t>(date)]) {
    // Tested before adding, so a date with exactly MaxTitlesPerDay showings brings up no prompt;
    // one more does.
    if (static_cast<int>(day.size()) == MaxTitlesPerDay) {
      OverflowPrompt(p, io, date);
      return day;  // the other showings of the date are left out
    }
    day.push_back(showing);
    // The header waits for the first showing found, so dates without showings do not bring it up.
    if (!schedule.headerWritten) WriteScheduleHeader(p, io, schedule);
  }
  return day;
}

void OrderDayShowings(std::vector<DayShowing>& day) {
  const size_t n = day.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // Equal keys are swapped as well, so showings at the same time do not keep their title
      // order: A, B, C with one key end as C, B, A. A library sort could change the order written.
      if (ShowtimeKey(day[i].token) >= ShowtimeKey(day[j].token)) std::swap(day[i], day[j]);
    }
  }
}

}  // namespace kdl
