// The terminal backend: shows the TextScreen's cells on a real terminal through ncursesw and
// reads keys from it. It knows nothing of menus or operations.
//
//  - Cells are code page 437 characters with DOS colours; they become Unicode glyphs and
//    terminal colour pairs only here. Without a UTF-8 locale, the curses line-drawing
//    characters and plain ASCII stand in.
//  - The screen is drawn only when the program waits (for a key or the clock) and, during long
//    work, at most about 30 times a second; only changed cells are sent.
//  - A terminal smaller than 80x25 shows a message naming the size needed until it is resized.
//  - SIGINT, SIGTERM and SIGHUP end the program through its one exit path: the next wait throws
//    ProgramEnd with status 128 + the signal number.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Console.h"
#include "platform/TextScreen.h"

namespace kdl {

// Turns what curses' get_wch returned (its result code and the character or KEY_ code) into
// the program's key: one character, or a zero and a scan code. Keys with no meaning to the
// program, and characters without a code page 437 code, give nothing.
std::optional<std::string> TranslateCursesKey(int result, unsigned int ch);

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

// How one cell is shown: its colour pair and attributes. fg is 0-31 (16-31 blinking), bg 0-7.
// Without hardware blink a blinking cell is drawn with its foreground equal to its background
// in the off phase of the blink.
struct CellLook {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool blank = false;  // the character is drawn as a blank (it would be invisible anyway)
};
struct TerminalAbilities {
  ColorDepth depth = ColorDepth::Sixteen;
  bool pairZeroShared = false;
  bool hardwareBlink = true;
};
CellLook LookOf(Cell cell, const TerminalAbilities& abilities, bool blinkOnPhase);

// The text left on the terminal after the program: rows 1 to the last non-blank row, each
// without trailing blanks and ended by a line feed, as UTF-8 (or plain ASCII when utf8 is
// false).
std::string ScreenTextForExit(const TextScreen& screen, bool utf8);

// A code page 437 character in plain ASCII, for terminals without a UTF-8 locale.
char Cp437ToAscii(unsigned char ch);

// The line shown instead of the screen while the terminal is too small.
std::string TooSmallMessage(int cols, int rows);

class Terminal : public Console, public ScreenObserver {
 public:
  explicit Terminal(TextScreen& screen);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Starts curses on the controlling terminal. On failure returns false and sets a one-line
  // reason; nothing is written to the terminal then.
  bool Start(std::string& error);
  // Restores the terminal. With leaveText, the text of the last screen (up to its last
  // non-blank row) is written to standard output so it stays readable after the program.
  // Safe to call twice.
  void Stop(bool leaveText);

  std::string WaitKey() override;
  std::optional<std::string> PollKey() override;
  void Idle() override;
  void Beep() override;
  void ScreenChanged() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  TextScreen& screen_;
};

}  // namespace kdl
