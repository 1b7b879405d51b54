#include "ui/TimedPause.h"

#include <cstdlib>

namespace kdl {

void TimedPause(Platform& io, int seconds) {
  const int start = io.clock.SecondsOfDay();
  for (;;) {
    const int now = io.clock.SecondsOfDay();
    // Readings more than 5 seconds apart mean midnight passed or the clock was set.
    if (std::abs(now - start) > 5 || start + seconds <= now) break;
    // Nothing can end the pause before the clock's next second: the wait lasts until then
    // (keys typed meanwhile stay queued).
    io.console.IdleFor(io.clock.MillisecondsToNextSecond());
  }
  io.screen.Clear();
}

}  // namespace kdl
