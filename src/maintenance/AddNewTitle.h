// Add new title (MODIFY menu): appends new records to the end of the active file, one title
// after another, until the title prompt is answered with Return alone. A LIBFIL title is
// followed by a line of free data; a CURRFIL title by its showtimes, typed on the showtime entry
// form, within the capacity of CURRFIL.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

void AddNewTitle(Program& program, Platform& io);

}  // namespace kdl
