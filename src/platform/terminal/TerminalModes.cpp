/*
 * Writes the mode sequences to standard output and flushes them, so that none stays behind in the
 * buffer.
 */
#include "platform/terminal/TerminalModes.h"

#include <cstdio>

namespace kdl {

namespace {

void Send(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void TerminalModesOn() {
  Send(TerminalModesOnText);
}

void TerminalModesOff() {
  Send(TerminalModesOffText);
}

}  // namespace kdl
