// How a cell of the TextScreen looks on the terminal: its colour pair and attributes, the one
// rule of the software blink, and the glyph each code page 437 code is drawn as (Unicode, or
// the curses line-drawing characters and plain ASCII where the locale is not UTF-8).
#pragma once

#include <array>
#include <chrono>

#include "platform/pure/TextScreen.h"

namespace kdl {

// What the terminal can show, decided once at start.
enum class ColorDepth {
  Mono,     // no colours: reverse video and bold stand in
  Eight,    // 8 colours: bright foregrounds are bold
  Sixteen,  // 16 colours: bright foregrounds are colours 8-15
};

// The curses colour number (0-15) of a DOS colour number (0-15). The two orders differ: DOS 1
// is blue and 4 red, curses 1 is red and 4 blue; 6 (brown) is curses 3 (yellow).
int CursesColorOf(int dosColor);

// The colour pair that shows DOS foreground fg (0-15, or 0-7 where bright is bold) on DOS
// background bg (0-7). With pairZeroShared (only 64 pairs, pair 0 fixed as light grey on
// black) light grey on black is pair 0 and black on black takes its place; otherwise the pairs
// start at 1.
int ColorPairOf(int fg, int bg, bool pairZeroShared);

struct TerminalAbilities {
  ColorDepth depth = ColorDepth::Sixteen;
  bool pairZeroShared = false;
  bool hardwareBlink = true;
};

// Starts curses' colours and makes every pair of foreground and background the terminal can
// show; returns what it can show. Call once curses runs.
TerminalAbilities SetUpCursesColors();

// The software blink: where the terminal has no blink, a blinking cell (foreground 16-31) is
// shown in its foreground colour in the on phase and with its foreground equal to its
// background in the off phase. With hardware blink the cell is left as it is.
Cell ShownInBlinkPhase(Cell cell, const TerminalAbilities& abilities, bool blinkOnPhase);

// The phases of the software blink, each BlinkHalfMs long.
inline constexpr int BlinkHalfMs = 250;
bool BlinkOnPhase(std::chrono::steady_clock::time_point now);
int MsUntilNextBlinkPhase(std::chrono::steady_clock::time_point now);

// How one cell is shown: its colour pair and attributes. fg is 0-31 (16-31 blinking), bg 0-7.
// The blink follows ShownInBlinkPhase.
struct CellLook {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool blank = false;  // the character is drawn as a blank (it would be invisible anyway)
};
CellLook LookOf(Cell cell, const TerminalAbilities& abilities, bool blinkOnPhase);

// A code page 437 character in plain ASCII, for terminals without a UTF-8 locale.
char Cp437ToAscii(unsigned char ch);

// What a code page 437 code is drawn as: a wide character, from the alternate character set
// for the curses line-drawing characters.
struct Glyph {
  wchar_t wc = L' ';
  bool altCharset = false;
  // A full block that the terminal cannot draw: a blank in reverse video, which shows the cell
  // all in its foreground colour as the block would.
  bool solid = false;
};
// The glyphs of all 256 codes: Unicode with a UTF-8 locale (ASCII where the locale cannot show
// a glyph in one column), otherwise the line-drawing characters and plain ASCII; the full block
// solid where neither has it. Call once curses runs.
std::array<Glyph, 256> BuildGlyphs(bool utf8);

}  // namespace kdl
