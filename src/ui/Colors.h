// The colours the screens share: normal text (foreground 7) on the scheme's blue, and the
// highlight of the menu bar and the entry fields (the scheme's blue on light grey).
#pragma once

#include "base/Program.h"
#include "platform/pure/TextScreen.h"

namespace kdl {

void SetNormalColors(const Program& program, TextScreen& screen);
void SetHighlightColors(const Program& program, TextScreen& screen);

}  // namespace kdl
