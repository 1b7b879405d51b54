// Reading what a schedule needs: the weekday names of the month, every CURRFIL title with its
// showtimes, and the LIBFIL entries whose titles are CURRFIL titles, with the progress report
// and the counts on the screen. Both files are only read; the active file is left as it was.
#pragma once

#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

// Only blanks (code 32) are removed. Inline: the schedule trims every LIBFIL title it reads.
inline std::string_view TrimTrailingBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}
inline std::string_view TrimBlanks(std::string_view text) {
  text = TrimTrailingBlanks(text);
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

// The seven names from the first weekday on, SATURDAY wrapping to SUNDAY.
void BuildWeekdayNames(int firstWeekday, ViewingSchedule& schedule);

// Reads both files into the schedule; ends with the screen ready for composing (a pause and a
// clear screen when the report reached row 19, otherwise three blank lines). A CURRFIL of more
// than TitleCapacity records ends the program; a LIBFIL that cannot be opened offers to go on
// without the library.
void ReadScheduleFiles(Program& program, Platform& io, ViewingSchedule& schedule);

}  // namespace kdl
