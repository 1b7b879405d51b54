// The three-line prompt when LIBFIL cannot be opened for a schedule.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

enum class LibraryChoice {
  Retry,           // 'R': the prompt is blanked and LIBFIL is opened again
  WithoutLibrary,  // 'C': the schedule goes on without the library; the prompt stays
  Menu,            // 'M': back to the menu
};

// Shows the prompt on rows 22 to 24 and waits for R, C or M (in either case); other keys are
// ignored. Channel 1, LIBFIL's, is closed after every key.
LibraryChoice LibraryProblemPrompt(Program& program, Platform& io);

}  // namespace kdl
