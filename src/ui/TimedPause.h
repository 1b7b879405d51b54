// The pause that holds a screen for a few seconds, then clears it.
#pragma once

#include "platform/Platform.h"

namespace kdl {

// The ordinary pause is 2 seconds; the schedule's composing holds its totals for 3.
inline constexpr int OrdinaryPauseSeconds = 2;
void TimedPause(Platform& io, int seconds = OrdinaryPauseSeconds);

}  // namespace kdl
