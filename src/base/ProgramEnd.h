// The two ways control leaves an operation other than by returning.
#pragma once

#include <stdexcept>
#include <string>

namespace kdl {

// Exit statuses of the program.
inline constexpr int ExitQuit = 0;          // the user quit
inline constexpr int ExitFailure = 1;       // a failure ended the program ("Problem at line")
inline constexpr int ExitNoTerminal = 2;    // no terminal to run on
inline constexpr int ExitCapacity = 3;      // CURRFIL holds more titles than the program allows
inline constexpr int ExitLocked = 4;        // another KDL holds this directory's lock
inline constexpr int ExitSignalBase = 128;  // ended by a signal: 128 + its number

// Ends the program: caught only in main (or a test harness), which restores the terminal,
// leaves the last screen readable and exits with the status.
struct ProgramEnd {
  int status = ExitQuit;
  std::string report;  // one line for standard error, empty for none
};

// Abandons the running operation and enters the menu loop, which rebuilds the screen from
// CurrentMenu and CurrentItem. Caught only by the menu loop.
struct ReturnToMenu {};

}  // namespace kdl
