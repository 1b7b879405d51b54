// The screens that open every run: the welcome screen and the two notice pages, the second of
// which ends with the monitor question. Always drawn in the colour-monitor scheme on black.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Welcome screen, two-second pause, first notice page, a key, second notice page.
void OpeningScreens(Program& program, Platform& io);
// Waits for C or M (either case); any other key beeps. M applies the monochrome scheme.
void MonitorQuestion(Program& program, Platform& io);

}  // namespace kdl
