#include "platform/terminal/TerminalInput.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <utility>

#include "base/ProgramEnd.h"
#include "platform/terminal/TerminalKeys.h"
#include "platform/terminal/TerminalSignals.h"

namespace kdl {

namespace {

// Reads that fail at once, again and again, with no signal and no timeout: the terminal is gone.
constexpr int MaxEarlyFailures = 40;
// Bytes taken in one read at most; the rest waits for the next.
constexpr std::size_t ReadChunk = 4096;

[[noreturn]] void TerminalGone() {
  throw ProgramEnd{ExitFailure, "the terminal went away"};
}

// Q, q or Ctrl+C: the keys that leave the size message.
bool IsQuitAtSizeMessage(const std::string& key) {
  return key == "Q" || key == "q" || key == "\x03";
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

void TerminalInput::Begin(bool utf8) {
  reader_ = TerminalKeyReader(utf8);
  askBy_.reset();
  queued_.clear();
}

int TerminalInput::ReadWait(int ms) const {
  if (!askBy_) return ms;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*askBy_ - SteadyClock::now());
  if (left.count() <= 0) return 0;
  return left.count() < ms ? static_cast<int>(left.count()) : ms;
}

void TerminalInput::CollectKeys(SteadyClock::time_point now, const TerminalPresenter& presenter) {
  askBy_.reset();
  for (;;) {
    KeyReader::Result r = reader_.Next(now);
    switch (r.kind) {
      case KeyReader::Result::Kind::Key:
        if (presenter.TooSmall()) {
          // Keys typed at the size message are not meant for the program, but the one it names.
          if (IsQuitAtSizeMessage(r.key)) throw ProgramEnd{ExitQuit, ""};
          break;
        }
        queued_.push_back({false, std::move(r.key)});
        break;
      case KeyReader::Result::Kind::Paste:
        if (!presenter.TooSmall()) queued_.push_back({true, std::move(r.key)});
        break;
      case KeyReader::Result::Kind::Dropped:
        break;
      case KeyReader::Result::Kind::Pending:
        askBy_ = r.askBy;
        return;
      case KeyReader::Result::Kind::Nothing:
        return;
    }
  }
}

bool TerminalInput::ReadOne(int ms, TerminalPresenter& presenter) {
  EndIfSignalled();
  wtimeout(stdscr, ms);
  const auto started = SteadyClock::now();
  errno = 0;
  const int first = wgetch(stdscr);
  const int readError = errno;
  if (first == ERR) {
    EndIfSignalled();
    if (readError == EIO || readError == EBADF || InputLost()) TerminalGone();
    // A read that failed long before its timeout, with no signal behind it: counted, so that a
    // terminal that fails without saying so still ends the program instead of spinning.
    const auto now = SteadyClock::now();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - started);
    if (ms > 0 && waited.count() < ms / 2 && readError != EINTR) {
      if (++earlyFailures_ >= MaxEarlyFailures) TerminalGone();
    } else {
      earlyFailures_ = 0;
    }
    CollectKeys(now, presenter);  // a lone Esc, or what was cut short, may be due now
    return false;
  }
  earlyFailures_ = 0;
  // The first byte and those that came with it, up to a resize.
  std::string bytes;
  bool resized = first == KEY_RESIZE;
  if (!resized) {
    if (first >= 0 && first <= 0xFF) bytes.push_back(static_cast<char>(first));
    wtimeout(stdscr, 0);
    while (bytes.size() < ReadChunk) {
      const int next = wgetch(stdscr);
      if (next == ERR) break;
      if (next == KEY_RESIZE) {
        resized = true;
        break;
      }
      if (next >= 0 && next <= 0xFF) bytes.push_back(static_cast<char>(next));
    }
  }
  const auto now = SteadyClock::now();
  reader_.Feed(bytes, now);
  if (resized) presenter.Resized();
  CollectKeys(now, presenter);
  return true;
}

KeyOrPaste TerminalInput::Take() {
  KeyOrPaste next = std::move(queued_.front());
  queued_.pop_front();
  return next;
}

}  // namespace kdl
