// The keys of the curses backend. curses hands over the terminal's bytes undecoded; the
// KeyReader decides what they mean. Here it is set up for the terminal at hand: the escape delay
// the user asked for (ESCDELAY), the locale's characters, and the key sequences of the
// terminal's description on top of the common forms.
#pragma once

#include "platform/pure/KeyReader.h"

namespace kdl {

// The key reader for the terminal that curses runs on, in a UTF-8 locale or (utf8 false) in the
// current single-byte one.
KeyReader TerminalKeyReader(bool utf8);

// Switches the terminal's keypad transmit mode on, as curses' keypad() does, so the terminal
// sends its keys as before; endwin switches it off again. curses' own keypad mode stays off, so
// that it decodes nothing.
void KeypadTransmitOn();

}  // namespace kdl
