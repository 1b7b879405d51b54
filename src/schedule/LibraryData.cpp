#include "schedule/LibraryData.h"

#include <algorithm>

#include "schedule/ScheduleReading.h"
#include "schedule/ScheduleStep.h"

namespace kdl {

namespace {

constexpr size_t PieceLength = 65;  // the longest line of library data
constexpr size_t BreakFrom = 50;    // a piece ends at a blank after this position ...
constexpr size_t BreakBefore = 65;  // ... and before this one, where there is one

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// One digit, a period, a digit 0 to 5 and a digit: at most 9 hours 59 minutes.
bool IsHmm(std::string_view s, size_t period) {
  return period >= 1 && period + 2 < s.size() && IsDigit(s[period - 1]) && s[period + 1] >= '0' &&
         s[period + 1] <= '5' && IsDigit(s[period + 2]);
}

char Digit(int n) {
  return static_cast<char>('0' + n);
}

// Where the first piece of R ends, counted in characters.
size_t BreakPoint(std::string_view r) {
  size_t b = BreakFrom;
  size_t blank = r.find(' ', b);  // the first blank after position b (positions count from 1)
  if (blank == std::string_view::npos) return PieceLength;
  while (blank != std::string_view::npos && blank + 1 > BreakFrom && blank + 1 < BreakBefore) {
    b = blank + 1;
    blank = r.find(' ', b);
  }
  return b;
}

}  // namespace

std::string ConvertLibraryText(std::string_view data, int hhmm, int timeMode, int* scenes) {
  // The working text: six blanks after the data, so that a period near the end still has
  // characters after it.
  std::string s(data);
  s.append(6, ' ');
  const size_t bufferLength = s.size() + 10;  // civilian times may be one character longer
  const int start = (hhmm / 100) * 60 + hhmm % 100;

  std::string civilian;
  if (timeMode != TimeMilitary) civilian.reserve(bufferLength);
  size_t copied = 0;  // how much of s the civilian result holds so far
  size_t scan = 0;
  for (;;) {
    const size_t period = s.find('.', scan);
    if (period == std::string::npos) break;
    if (IsHmm(s, period)) {
      if (scenes != nullptr) ++*scenes;
      const int offset =
          (s[period - 1] - '0') * 60 + (s[period + 1] - '0') * 10 + (s[period + 2] - '0');
      const int total = start + offset;
      int hour = total / 60;
      if (hour > 23) hour -= 24;
      const int minute = total % 60;
      if (timeMode == TimeMilitary) {
        // H.MM becomes HHMM in its place.
        s[period - 1] = Digit(hour / 10);
        s[period] = Digit(hour % 10);
        s[period + 1] = Digit(minute / 10);
        s[period + 2] = Digit(minute % 10);
      } else {
        int hour12 = hour > 12 ? hour - 12 : hour;
        if (hour12 == 0) hour12 = 12;
        civilian.append(s, copied, period - 1 - copied);
        if (hour12 >= 10) civilian += Digit(hour12 / 10);
        civilian += Digit(hour12 % 10);
        civilian += ':';
        civilian += Digit(minute / 10);
        civilian += Digit(minute % 10);
        copied = period + 3;
      }
    }
    scan = period + 5;  // the four characters after a period are never searched
  }
  if (timeMode == TimeMilitary) return s;
  civilian.append(s, copied, std::string::npos);
  if (civilian.size() > bufferLength) civilian.resize(bufferLength);  // the rest is dropped
  return civilian;
}

std::vector<LibraryLine> LibraryTextLines(std::string_view converted, int timeMode) {
  std::string r(TrimTrailingBlanks(converted));
  r += ' ';
  const size_t oneLine = timeMode == TimeMilitary ? 65 : 63;
  if (r.size() < oneLine) return {LibraryLine{r, LocationCode::LibraryTextShort}};

  std::vector<LibraryLine> lines;
  for (;;) {
    const size_t b = std::min(BreakPoint(r), r.size());
    lines.push_back(LibraryLine{r.substr(0, b), LocationCode::LibraryTextPiece});
    r.erase(0, b);
    if (r.size() > PieceLength) continue;
    if (r.size() > 1) lines.push_back(LibraryLine{r, LocationCode::LibraryTextLastPiece});
    return lines;
  }
}

int LibraryIndent(int timeMode) {
  return timeMode == TimeMilitary ? 13 : 15;
}

void WriteLibraryData(Program& p, Platform& io, ViewingSchedule& schedule, std::string_view title,
                      int hhmm, ChannelEntry* channel, bool flushAfter) {
  const std::string* data = schedule.library.DataFor(title);
  if (data == nullptr) return;
  const std::string converted = ConvertLibraryText(
      *data, hhmm, p.timeMode, channel == nullptr ? nullptr : &channel->scenesInSchedule);
  const int indent = LibraryIndent(p.timeMode);
  TextScreen& s = io.screen;
  const std::vector<LibraryLine> lines = LibraryTextLines(converted, p.timeMode);
  for (const LibraryLine& line : lines) {
    const std::string printed = std::string(static_cast<size_t>(indent - 1), ' ') + line.text;
    ScheduleStep(p, io, line.step, [&] {
      s.Tab(indent);
      s.Print(line.text);
      s.NewLine();
      ++schedule.screenLineCount;
      if (schedule.Printing()) {
        io.printer.Print(printed);
        io.printer.NewLine();
        if (flushAfter && &line == &lines.back()) io.printer.Flush();
      }
    });
  }
}

}  // namespace kdl
