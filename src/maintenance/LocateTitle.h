// Locate title: finds the first record of the active file, from its start, whose title or data
// line contains a search term, shows it, and either goes on to the next match or keeps it as
// the LocatedRecord for Change title or data and Delete title.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Leaves to the menu bar either with nothing located (all files closed, CurrentItem unchanged)
// or with TitleLocated true, CurrentItem 2 and the files of the LocatedRecord left open.
void LocateTitle(Program& program, Platform& io);

}  // namespace kdl
