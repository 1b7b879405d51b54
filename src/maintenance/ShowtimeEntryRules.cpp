/*
 * Holds the rules for one showing as it is typed, in military or civilian time, and builds the
 * token from it. The cell functions map a Time line index to its column, its character and its
 * test. The line checks then judge a whole line, since a cell accepted earlier may no longer fit
 * after a neighbour changes. CommitShowing relies on neither: it converts the hour first and
 * validates the converted value with the minute and date. Nothing is kept between calls; all state
 * is in the caller's ShowingCells.
 */
#include "maintenance/ShowtimeEntryRules.h"

#include <string_view>

#include "base/Tables.h"

namespace kdl {

namespace {

bool InRange(char ch, char low, char high) {
  return ch >= low && ch <= high;
}
bool IsDigit(char ch) {
  return InRange(ch, '0', '9');
}

char Lower(char ch) {
  return InRange(ch, 'A', 'Z') ? static_cast<char>(ch + 32) : ch;
}

// True for midnight as well as noon; only the suffix tells the two apart.
bool ReadsNoon(const ShowingCells& s) {
  return s.hour[0] == '1' && s.hour[1] == '2' && s.minute[0] == '0' && s.minute[1] == '0';
}

// The value of two cells with blanks ignored, as a number is read from typed text.
int ValueOf(const std::array<char, 2>& cells) {
  // Position does not count: "5 " and " 5" both give 5, and two blanks give 0.
  int value = 0;
  for (char ch : cells) {
    if (IsDigit(ch)) value = value * 10 + (ch - '0');
  }
  return value;
}

// Steps 1 and 2 of the Time line check in 24-hour form, on the hour and minute to be stored.
bool MilitaryTimeValid(std::string_view hour, const std::array<char, 2>& minute) {
  if (!IsDigit(hour[0]) || !IsDigit(hour[1]) || !IsDigit(minute[0]) || !IsDigit(minute[1])) {
    return false;
  }
  if (!InRange(minute[0], '0', '5')) return false;
  if (!InRange(hour[0], '0', '2')) return false;
  // The second digit is limited only after a 2, so 19 passes and 24 does not.
  return hour[0] != '2' || InRange(hour[1], '0', '3');
}

}  // namespace

int TimeCellCount(int timeMode) {
  return timeMode == TimeMilitary ? 4 : 5;
}

int TimeCellColumn(int timeMode, int cell) {
  // The fifth military entry is only filler, as TimeCellCount stops callers at index 3.
  static constexpr std::array<int, 5> Military{12, 13, 14, 15, 0};
  static constexpr std::array<int, 5> Civilian{12, 13, 15, 16, 18};
  return (timeMode == TimeMilitary ? Military : Civilian).at(cell);
}

char TimeCellChar(const ShowingCells& s, int cell) {
  switch (cell) {
    case TimeCellFirstHour:
      return s.hour[0];
    case TimeCellSecondHour:
      return s.hour[1];
    case TimeCellFirstMinute:
      return s.minute[0];
    case TimeCellSecondMinute:
      return s.minute[1];
    default:
      return s.suffix;
  }
}

bool TimeCellTest(int timeMode, const ShowingCells& s, int cell, char ch) {
  const bool military = timeMode == TimeMilitary;
  switch (cell) {
    case TimeCellFirstHour:
      return InRange(ch, '0', military ? '2' : '1');
    case TimeCellSecondHour:
      if (!IsDigit(ch)) return false;
      // Judged against the first digit already stored, so that digit has to be entered before this
      // one.
      if (military) return s.hour[0] != '2' || InRange(ch, '0', '3');
      if (s.hour[0] == '1') return InRange(ch, '0', '2');
      return s.hour[0] != '0' || ch != '0';
    case TimeCellFirstMinute:
      return InRange(ch, '0', '5');
    case TimeCellSecondMinute:
      return IsDigit(ch);
    case TimeCellSuffix: {
      if (military) return false;
      const char c = Lower(ch);
      // At 12:00 only m or n fits, at other times only a or p, so the digits must be in place
      // before the suffix is tested.
      if (c == 'm' || c == 'n') return ReadsNoon(s);
      if (c == 'a' || c == 'p') return !ReadsNoon(s);
      return false;
    }
    default:
      return false;
  }
}

void StoreTimeCell(ShowingCells& s, int cell, char ch) {
  switch (cell) {
    case TimeCellFirstHour:
      s.hour[0] = ch;
      break;
    case TimeCellSecondHour:
      s.hour[1] = ch;
      break;
    case TimeCellFirstMinute:
      s.minute[0] = ch;
      break;
    case TimeCellSecondMinute:
      s.minute[1] = ch;
      break;
    default:
      s.suffix = Lower(ch);
      break;
  }
}

TimeLineResult TimeLineCheck(int timeMode, const ShowingCells& s) {
  for (char ch : {s.hour[0], s.hour[1], s.minute[0], s.minute[1]}) {
    if (!IsDigit(ch)) return TimeLineResult::Refused;
  }
  if (!InRange(s.minute[0], '0', '5')) return TimeLineResult::Refused;
  if (timeMode == TimeMilitary) {
    if (!InRange(s.hour[0], '0', '2')) return TimeLineResult::Refused;
    if (s.hour[0] == '2' && !InRange(s.hour[1], '0', '3')) return TimeLineResult::Refused;
    return TimeLineResult::Passed;
  }
  if (!InRange(s.hour[0], '0', '1')) return TimeLineResult::Refused;
  // Needed although each cell was tested: changing 09 to 19 alters only the first digit, and the 9
  // is not tested again by that.
  if (s.hour[0] == '1' && !InRange(s.hour[1], '0', '2')) return TimeLineResult::Refused;
  const char suffix = Lower(s.suffix);
  const bool noonSuffix = suffix == 'm' || suffix == 'n';
  // One comparison catches both mismatches: 12:00 with p, and 01:30 with n.
  if (ReadsNoon(s) != noonSuffix) return TimeLineResult::NoonNeedsSuffix;
  return TimeLineResult::Passed;
}

bool DateLineCheck(const ShowingCells& s) {
  const int value = ValueOf(s.date);
  return value >= 1 && value <= 39;
}

void RightJustifyChannel(ShowingCells& s) {
  if (s.channel[1] == ' ') {
    s.channel[1] = s.channel[0];
    s.channel[0] = ' ';
  }
}

std::string CommitHour(int timeMode, const ShowingCells& s) {
  std::string asTyped{s.hour[0], s.hour[1]};
  if (timeMode == TimeMilitary) return asTyped;
  const int hour = ValueOf(s.hour);
  const char suffix = Lower(s.suffix);
  // Stays -1 when the typed hour is already right, as for 12 n or 09 a; 0 cannot mark this because
  // midnight converts to 0.
  int converted = -1;
  if (suffix == 'p' && hour != 12) converted = hour + 12;
  if ((suffix == 'a' || suffix == 'm') && hour == 12) converted = 0;
  if (converted < 0) return asTyped;
  // Always two digits: 11 p gives 23, and 12 m gives "00".
  return {static_cast<char>('0' + converted / 10 % 10), static_cast<char>('0' + converted % 10)};
}

CommittedShowing CommitShowing(int timeMode, const ShowingCells& s) {
  const std::string hour = CommitHour(timeMode, s);
  // Tested before the date, so a showing with both wrong reports BadTime.
  if (!MilitaryTimeValid(hour, s.minute)) return {CommitResult::BadTime, ""};
  const auto& d = s.date;
  // Stricter than DateLineCheck, which lets "5 " through: the token needs two digits here.
  if (!IsDigit(d[0]) || !IsDigit(d[1]) || !InRange(d[0], '0', '3') ||
      (d[0] == '0' && d[1] == '0')) {
    return {CommitResult::BadDate, ""};
  }
  std::string channel{s.channel[0], s.channel[1]};
  while (!channel.empty() && channel.front() == ' ') channel.erase(channel.begin());
  while (!channel.empty() && channel.back() == ' ') channel.pop_back();
  // Channel " 7", date 05 and 08:30 p give "7052030".
  return {CommitResult::Added, channel + d[0] + d[1] + hour + s.minute[0] + s.minute[1]};
}

}  // namespace kdl
