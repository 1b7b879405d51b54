#include "platform/terminal/StandardStreams.h"

#include <unistd.h>

namespace kdl {

bool StandardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

}  // namespace kdl
