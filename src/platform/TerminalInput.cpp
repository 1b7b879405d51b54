#include "platform/TerminalInput.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>

#include "base/ProgramEnd.h"
#include "platform/TerminalKeys.h"
#include "platform/TerminalSignals.h"

namespace kdl {

namespace {

// Reads that fail at once, again and again, with no signal and no timeout: the terminal is gone.
constexpr int MaxEarlyFailures = 40;

[[noreturn]] void TerminalGone() {
  throw ProgramEnd{ExitFailure, "the terminal went away"};
}

bool InputLost() {
  const int fd = fileno(stdin);
  struct pollfd p {
    fd, POLLIN, 0
  };
  if (poll(&p, 1, 0) < 0) return errno == EBADF;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  return !isatty(fd) && (errno == EBADF || errno == EIO);
}

}  // namespace

bool TerminalInput::ReadOne(int ms, TerminalPresenter& presenter) {
  using SteadyClock = std::chrono::steady_clock;
  EndIfSignalled();
  wtimeout(stdscr, ms);
  const auto started = SteadyClock::now();
  wint_t ch = 0;
  errno = 0;
  const int result = wget_wch(stdscr, &ch);
  const int readError = errno;
  if (result == ERR) {
    EndIfSignalled();
    if (readError == EIO || readError == EBADF || InputLost()) TerminalGone();
    // A read that failed long before its timeout, with no signal behind it: counted, so that a
    // terminal that fails without saying so still ends the program instead of spinning.
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started);
    if (ms > 0 && waited.count() < ms / 2 && readError != EINTR) {
      if (++earlyFailures_ >= MaxEarlyFailures) TerminalGone();
    } else {
      earlyFailures_ = 0;
    }
    return false;
  }
  earlyFailures_ = 0;
  if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
    presenter.Resized();
    return true;
  }
  if (presenter.TooSmall()) return true;  // keys typed at the size message are not for the program
  if (std::optional<std::string> key = TranslateCursesKey(result, static_cast<unsigned int>(ch))) {
    keys_.push_back(std::move(*key));
  }
  return true;
}

std::string TerminalInput::TakeKey() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace kdl
