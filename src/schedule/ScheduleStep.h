// The protected steps of the schedule's output. A failed step is tried again from its start
// after the printer prompt on row 25; every attempt begins where the first one did, at the same
// cursor position and in the same colours, so the screen goes on where it was rather than at the
// prompt's row.
#pragma once

#include <utility>

#include "base/Program.h"
#include "platform/Platform.h"
#include "recovery/LocationCode.h"
#include "recovery/RunStep.h"

namespace kdl {

template <class Body>
void ScheduleStep(Program& program, Platform& io, LocationCode code, Body&& body) {
  TextScreen& s = io.screen;
  const int row = s.Row(), col = s.Col(), fg = s.Foreground(), bg = s.Background();
  RunStep(program, io, code, [&] {
    s.Locate(row, col);
    s.SetColor(fg, bg);
    body();
  });
}

}  // namespace kdl
