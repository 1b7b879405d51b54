// The library data under a showing: the title's first LIBFIL entry, with every H.MM string (a
// point in the show as hours and minutes from its start) turned into the clock time at which it
// comes in this showing, broken into lines of at most 65 characters under the title. Each
// conversion counts as a scene on the showing's channel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Program.h"
#include "platform/Platform.h"
#include "recovery/LocationCode.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

// The data with its H.MM strings converted for a showing at `hhmm`: four digits in military
// time, h:mm in civilian time (no am/pm). Scans from each period's position + 5, so the four
// characters after a period are never searched again. `scenes`, when given, counts the
// conversions. The result keeps the six trailing blanks of the working text.
std::string ConvertLibraryText(std::string_view data, int hhmm, int timeMode, int* scenes);

// Appends the clock time of a point `offset` minutes into a showing at `hhmm`, as
// ConvertLibraryText writes it.
void AppendSceneTime(std::string& out, int hhmm, int offset, int timeMode);
// The same written at `to` (room for SceneTimeRoom characters); returns the length.
inline constexpr size_t SceneTimeRoom = 5;
size_t PutSceneTime(char* to, int hhmm, int offset, int timeMode);

// A title's library data taken apart once for the converted text of many showings, as a
// calendar writes it: the text is pieces[0], the time of offsets[0], pieces[1], ... pieces[n],
// without the converted text's leading and trailing blanks. It is always the whole text: the
// room of ConvertLibraryText, which may cut a civilian text of many 10, 11 and 12 o'clock times
// short, is the printed schedule's, and a calendar has none.
struct LibraryScenes {
  std::vector<std::string> pieces;
  std::vector<int> offsets;  // minutes from the start of the showing
};
LibraryScenes SplitLibraryText(std::string_view data);

// One line of library data, without its indent, and the step that writes it.
struct LibraryLine {
  std::string text;
  LocationCode step;
  bool operator==(const LibraryLine&) const = default;
};
// The lines to write for converted text: one line when it fits, else pieces broken at a blank
// between positions 51 and 64 where there is one.
std::vector<LibraryLine> LibraryTextLines(std::string_view converted, int timeMode);

// One column right of the title column: 15 (civilian) or 13 (military).
int LibraryIndent(int timeMode);

// Writes the lines on the screen (and the printer), adding them to the screen line count. With
// flushAfter, the step of the last line also writes out all that is printed.
void WriteLibraryData(Program& program, Platform& io, ViewingSchedule& schedule,
                      std::string_view title, int hhmm, ChannelEntry* channel,
                      bool flushAfter = false);

}  // namespace kdl
