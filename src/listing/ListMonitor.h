// List (monitor): the records of the ListRange on the screen, a page at a time.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Returns to the menu bar with CurrentItem unchanged; Esc at a page pause ends the listing.
void ListMonitor(Program& program, Platform& io);

}  // namespace kdl
