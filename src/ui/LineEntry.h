// The one-line keyboard entry after a prompt.
#pragma once

#include <string>
#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

inline constexpr int LineEntryCapacity = 255;

// Writes the prompt (a text item) at the cursor and echoes what is typed after it, running on
// over the following rows. Backspace takes back the last character; a character beyond the
// 255th is answered with a beep; extended and control keys are ignored. A paste is typed as its
// characters, up to the 255th, with one beep for all it holds beyond. Return ends the entry
// and moves the cursor to column 1 of the next row. Returns the text as it stands on the screen.
std::string LineEntry(Program& program, Platform& io, std::string_view prompt);

}  // namespace kdl
