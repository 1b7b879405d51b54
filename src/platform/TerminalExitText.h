// The text the program leaves on the terminal when it ends, so its last screen stays readable.
#pragma once

#include <string>

#include "platform/TextScreen.h"

namespace kdl {

// Rows 1 to the last non-blank row, each without trailing blanks and ended by a line feed, as
// UTF-8 (or plain ASCII when utf8 is false).
std::string ScreenTextForExit(const TextScreen& screen, bool utf8);

}  // namespace kdl
