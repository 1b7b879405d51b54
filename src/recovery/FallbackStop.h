// The end of the program after a failure at a step that offers no retry.
#pragma once

#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"
#include "recovery/LocationCode.h"

namespace kdl {

// Writes "Problem at line <code>.  Contact program author with this error message." on row 25
// in the current colours, closes every file (a replacement not yet in place is dropped) and
// ends the program with ExitFailure, reporting what failed and the code.
[[noreturn]] void FallbackStop(Program& program, Platform& io, LocationCode code,
                               std::string_view whatFailed);

}  // namespace kdl
