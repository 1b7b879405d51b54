// Start-up: the opening screens, the monitor question and the first menu.
#pragma once

#include "app/Platform.h"
#include "app/Program.h"

namespace kdl {

// Runs the program from start-up until it ends by throwing ProgramEnd.
[[noreturn]] void RunProgram(Program& program, Platform& io);

}  // namespace kdl
