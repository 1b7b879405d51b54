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

// The working text of a conversion: the data and six blanks, so that a period near the end
// still has characters after it.
std::string WorkingText(std::string_view data) {
  std::string s;
  s.reserve(data.size() + 6);
  s.append(data);
  s.append(6, ' ');
  return s;
}

// Calls found(period, offset) for every H.MM string of the working text, in order, with the
// minutes it stands for. Scans on from each period's position + 5, so a change to the four
// characters around a period found does not change what is found after it.
template <class Found>
void ForEachScene(std::string_view s, Found&& found) {
  for (size_t scan = 0;;) {
    const size_t period = s.find('.', scan);
    if (period == std::string_view::npos) return;
    if (IsHmm(s, period)) {
      found(period,
            (s[period - 1] - '0') * 60 + (s[period + 1] - '0') * 10 + (s[period + 2] - '0'));
    }
    scan = period + 5;  // the four characters after a period are never searched
  }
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
  std::string s = WorkingText(data);
  const size_t bufferLength = s.size() + 10;  // civilian times may be one character longer

  std::string civilian;
  if (timeMode != TimeMilitary) civilian.reserve(bufferLength);
  size_t copied = 0;  // how much of s the civilian result holds so far
  ForEachScene(s, [&](size_t period, int offset) {
    if (scenes != nullptr) ++*scenes;
    if (timeMode == TimeMilitary) {
      // H.MM becomes HHMM in its place.
      std::string time;
      AppendSceneTime(time, hhmm, offset, TimeMilitary);
      s.replace(period - 1, 4, time);
    } else {
      civilian.append(s, copied, period - 1 - copied);
      AppendSceneTime(civilian, hhmm, offset, timeMode);
      copied = period + 3;
    }
  });
  if (timeMode == TimeMilitary) return s;
  civilian.append(s, copied, std::string::npos);
  if (civilian.size() > bufferLength) civilian.resize(bufferLength);  // the rest is dropped
  return civilian;
}

size_t PutSceneTime(char* to, int hhmm, int offset, int timeMode) {
  const int total = (hhmm / 100) * 60 + hhmm % 100 + offset;
  int hour = total / 60;
  if (hour > 23) hour -= 24;
  const int minute = total % 60;
  size_t length = 0;
  if (timeMode == TimeMilitary) {
    to[length++] = Digit(hour / 10);
    to[length++] = Digit(hour % 10);
  } else {
    int hour12 = hour > 12 ? hour - 12 : hour;
    if (hour12 == 0) hour12 = 12;
    if (hour12 >= 10) to[length++] = Digit(hour12 / 10);
    to[length++] = Digit(hour12 % 10);
    to[length++] = ':';
  }
  to[length++] = Digit(minute / 10);
  to[length++] = Digit(minute % 10);
  return length;
}

void AppendSceneTime(std::string& out, int hhmm, int offset, int timeMode) {
  char time[SceneTimeRoom];
  out.append(time, PutSceneTime(time, hhmm, offset, timeMode));
}

LibraryScenes SplitLibraryText(std::string_view data) {
  const std::string s = WorkingText(data);
  LibraryScenes split;
  // The times take the place of non-blank characters, so the blanks trimmed off the converted
  // text are those of the working text.
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) {
    split.pieces.emplace_back();
    return split;
  }
  const size_t end = s.find_last_not_of(' ') + 1;
  size_t copied = first;
  ForEachScene(s, [&](size_t period, int offset) {
    split.pieces.emplace_back(s, copied, period - 1 - copied);
    split.offsets.push_back(offset);
    copied = period + 3;
  });
  split.pieces.emplace_back(s, copied, end - copied);
  return split;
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
