// Select range of titles: asks for the first and last title of the range that List and Print
// show, and for a search term that filters it. The answers are kept in the ListRange until a
// file is chosen again.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Returns to the menu bar with CurrentItem 2 (List (monitor)) and all files closed.
void SelectRange(Program& program, Platform& io);

}  // namespace kdl
