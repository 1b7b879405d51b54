// The row 25 prompt shared by the disk and the printer prompts.
#pragma once

#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Shows the text blinking at row 25, column 1, waits for Return or Esc, blanks the row and sets
// the foreground to 7. True for Return.
bool RetryPrompt(Program& program, Platform& io, std::string_view text);

}  // namespace kdl
