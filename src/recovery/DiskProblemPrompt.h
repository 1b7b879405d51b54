// The retry prompts of a failed disk or printer step, on row 25.
#pragma once

#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// "Problem with <file>. Check disk/drive; ..." blinking on row 25 until Return or Esc, then the
// row is blanked and the foreground is 7 again, the cursor at row 25, column 80. True for Return
// (retry), false for Esc (menu).
bool DiskProblemPrompt(Program& program, Platform& io, std::string_view fileName);

}  // namespace kdl
