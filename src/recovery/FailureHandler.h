// What follows the failure of a step: decided by the step's LocationCode alone, through the one
// table of protected steps.
#pragma once

#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"
#include "recovery/LocationCode.h"

namespace kdl {

enum class Recovery {
  Retry,           // carry the step out again from its beginning
  WithoutLibrary,  // the library step: go on as if LIBFIL held no entries
};

// Beeps, then shows the prompt the table gives the step. Returns Retry after Return (or 'R');
// WithoutLibrary after 'C' at the library prompt (only when the caller can go on without it,
// libraryChoice). Esc or 'M' closes every file, gives up a held LocatedRecord and throws
// ReturnToMenu. A step that is not protected ends the program through FallbackStop.
// With no one at the console (Console::Attended false) no prompt waits: a step that can go on
// without the library does so (the opening of LIBFIL tells its cause to the console; the read
// of a record leaves that to its reader), every other failure ends the run with ExitFailure and
// the cause as its report.
Recovery FailureHandler(Program& program, Platform& io, LocationCode code,
                        std::string_view whatFailed, bool libraryChoice = false);

}  // namespace kdl
