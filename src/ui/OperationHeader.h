// The framed band on rows 1 to 4 of every working screen: the product name, the running
// operation and the active file.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Draws rows 1 to 4 without clearing the screen; leaves the colours at 7 on SchemeBlue.
// Row 3 is never blanked: without a "USING:" line an earlier one stays.
void OperationHeader(Program& program, Platform& io);

}  // namespace kdl
