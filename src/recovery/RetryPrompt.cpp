/*
 * Asks a retry question on row 25 and clears it away once the user has answered.
 */
#include "recovery/RetryPrompt.h"

#include <string>

#include "base/Tables.h"
#include "ui/KeyWaits.h"

namespace kdl {

bool RetryPrompt(Program& program, Platform& io, std::string_view text) {
  TextScreen& s = io.screen;
  s.Locate(25, 1);
  s.SetForeground(color::BlinkYellow);
  s.PutChars(text);
  // Esc gives false here.
  bool retry = KeyCode(WaitEscOrReturn(program, io)) == KeyReturn;
  s.Locate(25, 1);
  s.PutChars(std::string(79, ' '));
  s.SetForeground(color::Normal);
  return retry;
}

}  // namespace kdl
