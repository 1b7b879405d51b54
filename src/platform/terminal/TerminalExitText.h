// What the program leaves on the terminal when it ends: its last screen, shown again in the
// terminal's normal screen with its colours, so that it stays readable; a line that the program
// then writes on standard error comes below it, never over it.
#pragma once

#include <functional>
#include <string>

#include "platform/pure/TextScreen.h"
#include "platform/terminal/TerminalLooks.h"

namespace kdl {

// How the exit text sets the look of its cells: the terminal's own sequences, taken from its
// description while curses still runs (ExitLooksOfTerminal). Empty strings and functions stand
// for what the terminal cannot do.
struct ExitLooks {
  TerminalAbilities abilities;
  std::string normal;  // every attribute off
  std::string bold, blink, reverse;
  std::function<std::string(int)> foreground, background;  // of a curses colour (0-15)
};

// The sequences of the terminal that curses drives now, for the abilities found at start (call
// while curses runs: the colours are formatted at once).
ExitLooks ExitLooksOfTerminal(const TerminalAbilities& abilities);

// All 25 rows of the screen, as UTF-8 (or plain ASCII when utf8 is false). Where the terminal
// can show looks, each row is its 80 cells in their colours and attributes (blinking cells
// blink where the terminal can, and are steady otherwise) and ends in the normal look;
// otherwise each row is its text without trailing blanks. Every row ends with a line feed.
std::string ScreenForExit(const TextScreen& screen, bool utf8, const ExitLooks& looks);

}  // namespace kdl
