// The modes of the terminal that the program asks for beyond those of curses:
//  - bracketed paste (CSI ? 2004 h), so that a paste arrives between markers and is told from
//    typing: its line ends never act as Return;
//  - xterm's meta-sends-escape (CSI ? 1036 h), so that Alt+letter arrives as ESC and the letter
//    (which the key reader drops) instead of the letter with the eighth bit set (which reads as
//    an accented letter). The user's own setting is saved first (CSI ? 1036 s) and put back at
//    the end (CSI ? 1036 r), so whoever had it on keeps it after the program.
// Terminals that know neither mode ignore the sequences.
#pragma once

#include <string_view>

namespace kdl {

// The sequences that turn the modes on, and those that put them back.
inline constexpr std::string_view TerminalModesOnText = "\x1b[?1036s\x1b[?1036h\x1b[?2004h";
inline constexpr std::string_view TerminalModesOffText = "\x1b[?2004l\x1b[?1036r";

// Writes them to standard output, at once. Call TerminalModesOn once curses runs, and
// TerminalModesOff on the way out (the crash handler writes TerminalModesOffText itself).
void TerminalModesOn();
void TerminalModesOff();

}  // namespace kdl
