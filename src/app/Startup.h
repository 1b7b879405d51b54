// Start-up: the opening screens, the monitor question and the first menu.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Runs the program from start-up until it ends by throwing ProgramEnd.
[[noreturn]] void RunProgram(Program& program, Platform& io);

}  // namespace kdl
