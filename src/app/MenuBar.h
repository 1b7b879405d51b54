// The menu bar: the program's home screen and main loop.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Builds the menu screen from CurrentMenu and CurrentItem and runs operations until the
// program ends (by throwing ProgramEnd). An operation that throws ReturnToMenu comes back here.
[[noreturn]] void MenuLoop(Program& program, Platform& io);

// Blanks the detail lines of the menu being left with an arrow key.
void ClearMenuDetails(Program& program, Platform& io);

}  // namespace kdl
