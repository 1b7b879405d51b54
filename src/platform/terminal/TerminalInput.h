// Reading keys from the terminal through curses. curses hands over the bytes as they come (its
// keypad mode is off, so it decodes nothing and keeps no escape delay of its own); the
// KeyReader turns them into keys and pastes. Every read blocks in wgetch with a timeout given by
// the caller, then takes whatever else is there at once; a wait ends no later than the reader
// asked to be asked again (a lone Esc, a sequence or character cut short). Keys and pastes read
// while the program is not asking for one are queued and handed out in order. While the
// terminal is too small for the screen, what is typed is not meant for the program, except Q
// (or Ctrl+C), which ends it as Quit does. A read that fails because the terminal went away
// (EIO, EBADF, a hang-up, or reads failing at once again and again) ends the program; it never
// spins.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/pure/Console.h"
#include "platform/pure/KeyReader.h"
#include "platform/terminal/TerminalPresenter.h"

namespace kdl {

class TerminalInput {
 public:
  // Once curses runs: the key reader for its terminal.
  void Begin(bool utf8);

  // Waits up to ms (0: not at all) for bytes, reads those that are there and queues the keys
  // and pastes they give. Returns whether the terminal delivered anything; a resize is handed
  // to the presenter, and what is typed at the size message is dropped. Ends the program
  // (throws ProgramEnd) on an end signal, when the terminal is gone, and on Q or Ctrl+C at the
  // size message (status 0, as Quit).
  bool ReadOne(int ms, TerminalPresenter& presenter);

  // The wait of a read: ms, or less where the key reader must be asked again sooner.
  int ReadWait(int ms) const;

  bool HasInput() const { return !queued_.empty(); }
  // The oldest queued key or paste; only when HasInput().
  KeyOrPaste Take();

 private:
  using SteadyClock = std::chrono::steady_clock;
  // Takes the reader's keys as of now.
  void CollectKeys(SteadyClock::time_point now, const TerminalPresenter& presenter);

  KeyReader reader_;
  std::optional<SteadyClock::time_point> askBy_;  // the reader waits for more bytes until then
  std::deque<KeyOrPaste> queued_;
  int earlyFailures_ = 0;
};

}  // namespace kdl
