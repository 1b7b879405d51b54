// Whether the program was started on a terminal, asked before curses is started.
#pragma once

namespace kdl {

// True when both standard input and standard output are a terminal.
bool StandardStreamsAreTerminal();

}  // namespace kdl
