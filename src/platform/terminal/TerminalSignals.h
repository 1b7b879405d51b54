// The signals while curses holds the terminal.
//
//  - Every signal that can be caught and whose default action ends the process (SIGINT, SIGTERM,
//    SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, the real-time signals ...) only notes
//    itself (base/EndSignal.h) for the waits and the interrupted file calls to see, so the
//    program leaves through its one exit path, restores the terminal and ends with status
//    128 + the signal number.
//  - SIGPIPE and SIGXFSZ are ignored: a write to a printer pipe that has lost its reader fails
//    (EPIPE) and meets the printer prompt, a write over the file-size limit (ulimit -f) fails
//    (EFBIG) and meets the disk or printer prompt as a full disk does, instead of ending the
//    program.
//  - A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) puts the terminal back in
//    the modes it had before the program, with the display reset and the modes of
//    TerminalModes put back, and then goes on as it would
//    have without us: a fault of the program's own goes to the handler that was there before
//    (so a sanitizer's report is not lost), anything else dies of the signal as before.
//  - A signal that whoever started the program ignored (nohup, a background job), or that
//    already had a handler, is left as it was. At the end the earlier handlers are put back,
//    each only where ours is still in place.
#pragma once

#include "base/EndSignal.h"  // EndIfSignalled, which the waits call

namespace kdl {

// Keeps the terminal modes of fd for the crash handler; false when fd has none.
bool SaveTerminalModes(int fd);
// Keeps the display part of what endwin would send, and what puts back the modes of
// TerminalModes, for the crash handler, which may not call curses. Call once curses runs.
void KeepDisplayResetText();
// The crash handler then leaves the terminal alone.
void ForgetTerminalModes();

// Notes which signals were ignored or handled before curses started, since curses puts handlers
// of its own in (for SIGINT and SIGTERM, say) that ours replace. Call before curses starts;
// without it, InstallTerminalSignals looks at the handlers as they are then.
void NoteSignalsBeforeCurses();
// Installs the handlers (see the top of this file).
void InstallTerminalSignals();
// Puts back the handlers that were there before, where ours are still in place.
void RestoreTerminalSignals();

}  // namespace kdl
