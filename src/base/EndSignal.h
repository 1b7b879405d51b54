// The ending signal that has come and has not ended the program yet.
//
// The full-screen program's handler of the ending signals (SIGTERM, SIGINT, SIGHUP ...) only
// notes the signal here; the waits look, and so do the file calls that a signal interrupts, so
// that a call that would be tried again after the interruption ends the program instead. The
// program then leaves through its one exit path with status 128 + the signal number.
#pragma once

#include <atomic>

#include "base/ProgramEnd.h"

namespace kdl {

namespace end_signal {
inline std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");
}  // namespace end_signal

// Notes signal `signo` (0 forgets it); safe in a signal handler.
inline void NoteEndSignal(int signo) noexcept {
  end_signal::pending.store(signo, std::memory_order_relaxed);
}

// The signal noted and not yet acted on, or 0.
inline int PendingEndSignal() noexcept {
  return end_signal::pending.load(std::memory_order_relaxed);
}

// When an ending signal has come since the last look, ends the program with status 128 + the
// signal number (throws ProgramEnd), forgetting the signal.
inline void EndIfSignalled() {
  if (const int signo = PendingEndSignal(); signo != 0) {
    NoteEndSignal(0);
    throw ProgramEnd{ExitSignalBase + signo, ""};
  }
}

}  // namespace kdl
