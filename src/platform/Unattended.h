// The console and the clock of a run that no one watches (a subcommand): nothing waits for a
// person and nothing pauses.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/pure/Console.h"
#include "platform/time/Clock.h"

namespace kdl {

// Every key asked for is Return; a prompt's text becomes one line on the message stream,
// "KDL schedule: text", in UTF-8. The bell is silent.
class UnattendedConsole : public Console {
 public:
  UnattendedConsole(std::ostream& messages, std::string prefix)
      : messages_(messages), prefix_(std::move(prefix)) {}
  std::string WaitKey() override { return "\r"; }
  std::optional<std::string> PollKey() override { return std::nullopt; }
  void Idle() override {}
  void Beep() override {}
  bool Attended() const override { return false; }
  void Tell(std::string_view text) override;

 private:
  std::ostream& messages_;
  std::string prefix_;
};

// The date is fixed for the run; the time of day moves on a second at every reading, so a
// timed pause is over as soon as it starts.
class UnattendedClock : public Clock {
 public:
  explicit UnattendedClock(std::string date) : date_(std::move(date)) {}
  int SecondsOfDay() override { return seconds_++ % 86400; }
  std::string Date() override { return date_; }

 private:
  std::string date_;  // mm-dd-yyyy
  int seconds_ = 0;
};

// The signals of a subcommand's run: SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe
// whose reader has gone fails with EPIPE and a write beyond the file-size limit (ulimit -f) with
// EFBIG, and the subcommand can say so and leave every file whole, where either signal would
// end the process in the middle of a write.
void IgnoreWriteSignals();

// Ends the process by SIGPIPE, as the shell's own tools end when their reader has gone (`cat
// big | head`): the signal's default action is put back and the signal raised again, so the
// shell sees 128 + 13.
[[noreturn]] void EndByBrokenPipe();

}  // namespace kdl
