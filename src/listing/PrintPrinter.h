// Print (printer): the records of the ListRange on the printer, and on the screen at the same
// time without pauses.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Returns to the menu bar with CurrentItem unchanged.
void PrintPrinter(Program& program, Platform& io);

}  // namespace kdl
