// Change title or data: the record editor on the LocatedRecord, then the rewrite of the active
// file with the changed record in its place (SAVE CHANGES) or without it (DELETE RECORD).
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Always leaves to the menu bar with the LocatedRecord given up: TitleLocated false, CurrentItem 1.
void ChangeTitle(Program& program, Platform& io);

}  // namespace kdl
