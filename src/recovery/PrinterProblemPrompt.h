// The retry prompt of a failed printer step, on row 25.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// As DiskProblemPrompt, with "Printer needs attention. ..." True for Return, false for Esc.
bool PrinterProblemPrompt(Program& program, Platform& io);

}  // namespace kdl
