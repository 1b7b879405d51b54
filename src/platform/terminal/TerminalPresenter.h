// Presenting the TextScreen on the terminal through curses.
//
// The TextScreen is the truth; a shadow copy holds what the terminal shows. A present compares
// the two and hands curses only the changed stretch of each row, written with mvwadd_wchnstr
// (it neither moves the cursor nor wraps, so the bottom-right cell is safe), with every cell's
// glyph, colour pair and attributes set explicitly. curses then sends its own minimal update.
// The terminal backend presents when the program waits (for a key or the clock), and during
// long work when at least FrameInterval has passed since the last present or the end of the
// last wait; so a screen built between two waits is shown as one frame, and a progress counter
// still moves. A terminal smaller than 80x25 shows a message naming the size needed instead.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/pure/TextScreen.h"
#include "platform/terminal/TerminalLooks.h"

namespace kdl {

// The text shown instead of the screen while the terminal is too small: the size needed and the
// size it has, then on a line of its own how to leave (Q).
std::string TooSmallMessage(int cols, int rows);

class TerminalPresenter {
 public:
  using SteadyClock = std::chrono::steady_clock;
  static constexpr auto FrameInterval = std::chrono::milliseconds(33);  // about 30 a second

  explicit TerminalPresenter(TextScreen& screen) : screen_(screen) {}

  // Starts presenting once curses runs: the glyphs for the locale, the cursor hidden, and the
  // size message at once when the terminal is too small.
  void Begin(const TerminalAbilities& abilities, bool utf8);
  // Nothing is presented any more.
  void End() { active_ = false; }

  // Shows what changed since the last present (cells, the blink phase, the cursor).
  void Present();
  // Whatever the size was, everything is drawn again from the cells (or the size message).
  void Resized();
  bool TooSmall() const { return tooSmall_; }
  // Whether the terminal shows the screen's cells now (not the size message, and drawn at
  // least once at this size).
  bool ShowsScreen() const { return !tooSmall_ && shadowValid_; }

  // The longest a read may block, at most ms: up to the next blink phase where cells on the
  // screen blink in software.
  int ReadWait(int ms) const;

  // The time from which the next frame of long work is counted.
  void MarkShown() { lastShown_ = SteadyClock::now(); }
  bool FrameDue() const { return SteadyClock::now() - lastShown_ >= FrameInterval; }

 private:
  static constexpr int Rows = TextScreen::Rows;
  static constexpr int Cols = TextScreen::Cols;

  bool FitsTerminal() const;
  void ShowTooSmall();
  void Render(int row, int first, int last);

  TextScreen& screen_;
  bool active_ = false;
  TerminalAbilities abilities_;
  std::array<Glyph, 256> glyphs_{};

  // What the terminal shows now (cells after the blink), and how it was shown.
  std::array<std::array<Cell, Cols>, Rows> shadow_{};
  bool shadowValid_ = false;
  std::uint64_t shownVersion_ = 0;
  bool shownPhase_ = true;
  bool shownHasBlink_ = false;
  bool cursorVisible_ = false;
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  bool tooSmall_ = false;
  SteadyClock::time_point lastShown_{};
};

}  // namespace kdl
