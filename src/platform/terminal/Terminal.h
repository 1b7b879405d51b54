// The terminal backend: shows the TextScreen's cells on a real terminal through ncursesw and
// reads keys from it. It knows nothing of menus or operations. Its parts, each in a file of
// its own: the keys (TerminalKeys), how a cell looks with the software blink and the ASCII
// fallback (TerminalLooks), the signals (TerminalSignals), presenting (TerminalPresenter),
// reading (TerminalInput), the text left behind (TerminalExitText) and the check before start
// (TerminalProbe).
//
//  - Cells are code page 437 characters with DOS colours; they become Unicode glyphs and
//    terminal colour pairs only here. Without a UTF-8 locale, the curses line-drawing
//    characters and plain ASCII stand in.
//  - The screen is drawn only when the program waits (for a key or the clock) and, during long
//    work, at most about 30 times a second; only changed cells are sent.
//  - A terminal smaller than 80x25 shows a message naming the size needed until it is resized,
//    or until Q (or Ctrl+C) ends the program as Quit does.
//  - The terminal is asked for bracketed paste and for xterm's meta-sends-escape mode (the
//    user's own setting saved first), and both are put back on every way out (TerminalModes).
//  - SIGINT, SIGTERM and SIGHUP end the program through its one exit path: the next wait throws
//    ProgramEnd with status 128 + the signal number.
//  - Waits never spin: every read blocks with a timeout of at most WakeMs, after which the wait
//    looks at the end signals, the software blink and the terminal's health.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/pure/Console.h"
#include "platform/pure/TextScreen.h"

namespace kdl {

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
  // non-blank row) is written to standard output so it stays readable after the program, where
  // the terminal showed the screen (not while it was too small for it). Safe to call twice.
  void Stop(bool leaveText);

  std::string WaitKey() override;
  KeyOrPaste WaitKeyOrPaste() override;
  std::optional<std::string> PollKey() override;
  void Idle() override;
  void IdleFor(int ms) override;
  void Beep() override;
  // Told at every change of the cells: looks at the clock only every ChangesPerClockLook
  // changes, so that work which changes the screen for every record does not read the clock
  // for every record, and presents when a frame's time has passed.
  void ScreenChanged() override;
  // Presents when a frame's time has passed (long work calls it now and then).
  void PresentIfDue();

 private:
  static constexpr int ChangesPerClockLook = 32;
  int changesUntilClockLook_ = ChangesPerClockLook;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  TextScreen& screen_;
};

}  // namespace kdl
