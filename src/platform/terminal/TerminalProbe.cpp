/*
 * Loads the terminal's description, checks that it can move the cursor and is no printing
 * terminal, and returns a reason in words or nothing. setupterm is given a status pointer so that
 * it returns on failure instead of ending the program.
 */
#include "platform/terminal/TerminalProbe.h"

#include <cstdlib>

#include "platform/time/Environment.h"

// <term.h> defines a macro for every capability name (lines, columns, bell ...), so it comes
// after every other header.
#include <curses.h>
#include <term.h>

namespace kdl {

std::optional<std::string> ProbeTerminal(int fd) {
  const char* type = TerminalTypeSetting();
  if (type == nullptr || *type == '\0') {
    return "TERM is not set, so the kind of terminal is unknown.";
  }
  int status = 0;
  if (setupterm(type, fd, &status) != OK) {
    if (status == -1) return "the terminal description database could not be found.";
    return "the terminal type '" + std::string(type) +
           "' is unknown or too limited for a full-screen program.";
  }
  const char* move = tigetstr("cup");
  const bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1) && *move != '\0';
  const bool hardCopy = tigetflag("hc") > 0;
  // move points into the description, so canMove is settled before this frees it.
  del_curterm(cur_term);
  if (!canMove || hardCopy) {
    return "the terminal type '" + std::string(type) + "' cannot place text on the screen.";
  }
  return std::nullopt;
}

}  // namespace kdl
