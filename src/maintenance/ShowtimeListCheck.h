// The ShowtimeListCheck the record editor runs before it saves a data line: the showtime rules
// of ShowtimeSyntax.h, reported on rows 16 to 21 with marks in the editor's data display.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// The cell of the record editor's data display that shows data character p (counted from 1):
// row 12 from column 9 (characters 1-72), rows 13 and 14 from column 1 (73-152, 153-232), row 15
// from column 1 (233 on).
struct ScreenCell {
  int row = 0;
  int col = 0;
};
ScreenCell DataDisplayCell(size_t position);

// Checks a data line and reports on rows 16 to 21: "Too many showtimes ..." or "Syntax error(s)
// in showtime" with the numbers of the bad showtimes and the form a showtime must take, with a
// beep; each bad token's first character blinks in the editor's data display (its second
// character when the token starts the line, where the editor puts its cursor afterwards).
// Changes nothing else. True when the list is valid; otherwise the messages stay on the screen.
bool ShowtimeListCheck(Program& program, Platform& io, std::string_view dataLine);

}  // namespace kdl
