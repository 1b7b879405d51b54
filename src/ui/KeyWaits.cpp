/*
 * Routes the console's key waits through Program, which keeps the last key, and sorts keys by
 * first character or scan code.
 */
#include "ui/KeyWaits.h"

namespace kdl {

const std::string& WaitAnyKey(Program& program, Platform& io) {
  program.lastKey = io.console.WaitKey();
  // Refers to the kept key itself, so the next key wait overwrites what the caller holds.
  return program.lastKey;
}

KeyOrPaste WaitKeyOrPaste(Program& program, Platform& io) {
  KeyOrPaste next = io.console.WaitKeyOrPaste();
  if (!next.paste) program.lastKey = next.text;
  return next;
}

const std::string& WaitEscOrReturn(Program& program, Platform& io) {
  for (;;) {
    int code = KeyCode(WaitAnyKey(program, io));
    if (code == KeyEsc || code == KeyReturn) return program.lastKey;
  }
}

int KeyActionOf(std::string_view key) {
  // Return is an ordinary key without a scan code, so it is tested apart from the arrows.
  if (KeyCode(key) == KeyReturn) return ActionReturn;
  switch (ScanCode(key)) {
    case scan::Up:
      return ActionUp;
    case scan::Down:
      return ActionDown;
    case scan::Right:
      return ActionRight;
    case scan::Left:
      return ActionLeft;
    default:
      return ActionNone;
  }
}

}  // namespace kdl
