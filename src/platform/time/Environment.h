// The environment variables the program reads, every one of them read here and nowhere else:
//
//   SOURCE_DATE_EPOCH  the instant a subcommand takes for now (the clock, Clock.h)
//   TZ, TZDIR          the local time zone and where the zone data lies (LocalZone.h)
//   TERM, ESCDELAY     the kind of terminal and how long a lone Esc waits (the terminal)
//
// The full-screen program reads only the terminal's two, as curses itself does; it has no
// settings of its own. Each value is as the environment holds it: nullptr when the variable is
// not set.
#pragma once

#include <stdexcept>
#include <string>

namespace kdl {

const char* SourceDateEpochSetting();
const char* ZoneSetting();
const char* ZoneDirectorySetting();
const char* TerminalTypeSetting();
const char* EscDelaySetting();

// Puts `zone` into TZ for the rest of the run (and for the programs it starts).
void SetZoneSetting(const std::string& zone);

// A variable set to what it may not hold; its message names the variable and the value.
struct BadSetting : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace kdl
