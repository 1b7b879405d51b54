/*
 * Tests whether the standard streams are terminals and fills closed ones with /dev/null.
 */
#include "platform/terminal/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

namespace kdl {

bool StandardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

void HoldClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int held = open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    // open takes the lowest free number, so held normally equals fd already.
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

}  // namespace kdl
