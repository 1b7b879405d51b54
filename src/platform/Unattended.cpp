/*
 * Writes an unattended run's messages as UTF-8 lines, and sets how SIGPIPE and SIGXFSZ act on the
 * process.
 */
#include "platform/Unattended.h"

#include <csignal>
#include <cstdlib>

#include "platform/pure/Cp437.h"

namespace kdl {

void UnattendedConsole::Tell(std::string_view text) {
  messages_ << prefix_ << Cp437ToUtf8(text) << '\n';
  messages_.flush();
}

void IgnoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void EndByBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // A blocked SIGPIPE would stay pending, and raise would return without ending the process.
  sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
  std::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);  // not reached: the signal ends the process
}

}  // namespace kdl
