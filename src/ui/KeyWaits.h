// The shared key waits and the reading of a key.
#pragma once

#include <string>
#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Waits for any key and keeps it in LastKey. Nothing is echoed.
const std::string& WaitAnyKey(Program& program, Platform& io);
// Waits for a key or a paste, for a text field; a key is kept in LastKey. Every other wait drops
// a paste whole: it never answers a question or leaves a screen.
KeyOrPaste WaitKeyOrPaste(Program& program, Platform& io);
// Waits until Esc or Return is pressed; every other key is dropped without a beep.
const std::string& WaitEscOrReturn(Program& program, Platform& io);

// The code of the first character of a key (0 for an extended key).
inline int KeyCode(std::string_view key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key[0]);
}
// The scan code of an extended key, or -1 for an ordinary key.
inline int ScanCode(std::string_view key) {
  return key.size() == 2 && key[0] == '\0' ? static_cast<unsigned char>(key[1]) : -1;
}
// The KeyAction of the arrows and Return, ActionNone for any other key.
int KeyActionOf(std::string_view key);

}  // namespace kdl
