// Whether curses can drive the terminal, asked before it is started.
#pragma once

#include <optional>
#include <string>

namespace kdl {

// The terminal's reason for refusing to run (no TERM, an unknown type, a type that cannot
// place text), or nothing when curses can drive the terminal on fd.
std::optional<std::string> ProbeTerminal(int fd);

}  // namespace kdl
