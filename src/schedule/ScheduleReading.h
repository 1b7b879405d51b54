// Reading what a schedule needs: the weekday names of the month, every CURRFIL title with its
// showtimes, and the LIBFIL entries whose titles are CURRFIL titles, with the progress report
// and the counts on the screen. Both files are only read; the active file is left as it was.
#pragma once

#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"
#include "records/TitleText.h"  // TrimBlanks, which the schedule's readers use
#include "schedule/ViewingSchedule.h"

namespace kdl {

// The seven names from the first weekday on, SATURDAY wrapping to SUNDAY.
void BuildWeekdayNames(int firstWeekday, ViewingSchedule& schedule);

// Reads both files into the schedule; ends with the screen ready for composing (a pause and a
// clear screen when the report reached row 19, otherwise three blank lines). A CURRFIL of more
// than TitleCapacity records ends the program; a LIBFIL that cannot be opened offers to go on
// without the library. A run without a user (a subcommand) goes on past a LIBFIL record that
// cannot be read (a last record without its data line) with the entries read before it, and
// tells the console which record it was.
void ReadScheduleFiles(Program& program, Platform& io, ViewingSchedule& schedule);

}  // namespace kdl
