// Clear file, start anew: empties the active file after a yes/no confirmation.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Y or y empties the file (it is left with zero bytes), N or n leaves it as it is; any other
// key beeps.
void ClearFile(Program& program, Platform& io);

}  // namespace kdl
