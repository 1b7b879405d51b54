// The end of the program when CURRFIL holds more records than TitleCapacity.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Beeps, writes the capacity message over rows 14 to 20, closes every file and ends the program
// with ExitCapacity, leaving the screen as it is.
[[noreturn]] void CapacityStop(Program& program, Platform& io);

}  // namespace kdl
