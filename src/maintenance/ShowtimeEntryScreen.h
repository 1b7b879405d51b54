// The showtime entry form of Add new title: the showings of one CURRFIL title are typed one at
// a time into the cells of a Channel, a Date and a Time line, tested key by key, and collected
// as showtime tokens (always in 24-hour time) into the title's showtime list.
#pragma once

#include <string>
#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

enum class ShowtimeEntryEnd {
  Abandoned,  // ESC: nothing of the title is to be written
  Finished,   // RETURN on the closing line: the caller writes the title and the list
  Written,    // the 20th showing: the record has been written here
};

struct ShowtimeEntryResult {
  ShowtimeEntryEnd end = ShowtimeEntryEnd::Abandoned;
  std::string showtimeList;  // a blank before each token
};

// Clears the screen and runs the form for the title (upper-cased, at most 72 characters) in the
// program's TimeMode. The active file (CURRFIL) must be open for appending on `channel`: the
// 20th showing writes the record there at once, as a step without retry.
ShowtimeEntryResult ShowtimeEntryScreen(Program& program, Platform& io, std::string_view title,
                                        int channel);

}  // namespace kdl
