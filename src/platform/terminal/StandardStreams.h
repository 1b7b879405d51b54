// Whether the program was started on a terminal, asked before curses is started.
#pragma once

namespace kdl {

// True when both standard input and standard output are a terminal.
bool StandardStreamsAreTerminal();

// Where standard input, output or error was closed, puts /dev/null there, opened the wrong way
// (output for input, input for the others), so that using it fails as a closed one does, while
// no file the program opens later takes its number: a report to a closed standard output must
// fail, not land in the first file opened.
void HoldClosedStandardStreams();

}  // namespace kdl
