// The end of a change or a deletion: the rest of the active file is copied to WFL, and WFL is
// copied back over the active file.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Consumes the pending LocatedRecord (LocatedRecord.h); whatever was to take the found record's
// place has already been written to WFL. Returns with the active file rewritten, WFL holding
// the same records, all files closed and TitleLocated false. The active file is replaced in one
// step at the end, so until then it keeps its old content: Esc at a disk prompt, a crash or a
// kill never leaves it half written.
void RebuildFromWorkFile(Program& program, Platform& io);

}  // namespace kdl
