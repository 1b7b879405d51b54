// The pause that holds a screen for a few seconds, then clears it.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// The ordinary entry: a pause of 2 seconds.
void TimedPause(Program& program, Platform& io);
// The other entry: a pause of PauseSeconds as the caller set it.
void TimedPauseAsSet(Program& program, Platform& io);

}  // namespace kdl
