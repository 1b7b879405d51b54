// Reading keys from the terminal through curses. Every read blocks in get_wch with a timeout
// given by the caller; keys read while the program is not asking for one are queued and handed
// out in order. A read that fails because the terminal went away (EIO, EBADF, a hang-up, or
// reads failing at once again and again) ends the program; it never spins.
#pragma once

#include <deque>
#include <string>

#include "platform/TerminalPresenter.h"

namespace kdl {

class TerminalInput {
 public:
  // Reads at most one key from curses, waiting up to ms (0: not at all). Returns whether curses
  // delivered anything; a key the program knows is queued, a resize is handed to the
  // presenter, and keys typed at the size message are dropped. Ends the program (throws
  // ProgramEnd) on an end signal and when the terminal is gone.
  bool ReadOne(int ms, TerminalPresenter& presenter);

  bool HasKey() const { return !keys_.empty(); }
  // The oldest queued key; only when HasKey().
  std::string TakeKey();

 private:
  std::deque<std::string> keys_;
  int earlyFailures_ = 0;
};

}  // namespace kdl
