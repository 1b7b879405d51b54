// The signals while curses holds the terminal. SIGINT, SIGTERM and SIGHUP only set a flag that
// the waits look at, so the program leaves through its one exit path and restores the
// terminal. A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) puts the terminal back in the
// modes it had before the program, with the display reset, and dies of the signal as before.
#pragma once

namespace kdl {

// Keeps the terminal modes of fd for the crash handler; false when fd has none.
bool SaveTerminalModes(int fd);
// Keeps the display part of what endwin would send, for the crash handler, which may not call
// curses. Call once curses runs.
void KeepDisplayResetText();
// The crash handler then leaves the terminal alone.
void ForgetTerminalModes();

// Installs the handlers; a signal ignored by whoever started the program (nohup, a background
// job) stays ignored.
void InstallTerminalSignals();
// Puts back the handlers that were there before.
void RestoreTerminalSignals();

// When SIGINT, SIGTERM or SIGHUP has come since the last look, ends the program with status
// 128 + the signal number (throws ProgramEnd).
void EndIfSignalled();

}  // namespace kdl
