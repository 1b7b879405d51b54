// Delete title: removes the LocatedRecord from the active file, without confirmation.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Rewrites the active file without the located record (the one at its place in the file, not
// others with the same title) and returns to the EDIT menu at Locate title with nothing held.
void DeleteTitle(Program& program, Platform& io);

}  // namespace kdl
