/*
 * Draws the changed cells of a TextScreen through curses, or a size message when the terminal is
 * too small. Begin must come first, since it supplies the glyphs and abilities; before it, Present
 * only notes the time. Present compares each cell, after the software blink, with the shadow and
 * updates it, and Render draws the changed stretch from the shadow. An invalid shadow makes
 * Present draw every cell.
 */
#include "platform/terminal/TerminalPresenter.h"

#include <curses.h>

#include <vector>

namespace kdl {

std::string TooSmallMessage(int cols, int rows) {
  return "KDL needs a terminal of 80 columns by 25 rows; this one is " + std::to_string(cols) +
         "x" + std::to_string(rows) + ".\nMake it larger, or press Q to quit";
}

void TerminalPresenter::Begin(const TerminalAbilities& abilities, bool utf8) {
  abilities_ = abilities;
  glyphs_ = BuildGlyphs(utf8);
  curs_set(0);
  leaveok(stdscr, TRUE);
  cursorVisible_ = false;
  active_ = true;
  shadowValid_ = false;
  tooSmall_ = !FitsTerminal();
  if (tooSmall_) ShowTooSmall();
  MarkShown();
}

bool TerminalPresenter::FitsTerminal() const {
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  return h >= Rows && w >= Cols;
}

void TerminalPresenter::ShowTooSmall() {
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  werase(stdscr);
  // Each sentence on lines of its own, word-wrapped short of the last column, each line
  // centred, the block on the middle rows.
  const std::string message = TooSmallMessage(w, h);
  // At least 1: with a width of 0 the cutting loop below would remove nothing and never end.
  const std::size_t width = w > 1 ? static_cast<std::size_t>(w - 1) : 1;
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t end = message.find_first_of(" \n", at);
    if (end == std::string::npos) end = message.size();
    std::string word = message.substr(at, end - at);
    const bool lineEnds = end < message.size() && message[end] == '\n';
    at = end + 1;
    while (word.size() > width) {  // a word wider than the terminal is cut
      if (!line.empty()) lines.push_back(std::move(line));
      // A moved-from string has no promised content, so it is cleared before it is used again.
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    // The 1 is the space before the word: at width 20, a line of 12 takes a word of 7 but not one
    // of 8.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    if (lineEnds) {
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  // Four lines on 10 rows start at row 3. With more lines than rows they start at row 0, and the
  // loop drops those past the bottom.
  int row = h > static_cast<int>(lines.size()) ? (h - static_cast<int>(lines.size())) / 2 : 0;
  for (const std::string& text : lines) {
    if (row >= h) break;
    mvwaddstr(stdscr, row++, (w - static_cast<int>(text.size())) / 2, text.c_str());
  }
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPresenter::Resized() {
  shadowValid_ = false;
  tooSmall_ = !FitsTerminal();
  if (tooSmall_) {
    ShowTooSmall();
    return;
  }
  werase(stdscr);
  // Makes the next refresh clear the terminal and draw it whole, since after a resize it may no
  // longer show what curses has on record.
  clearok(curscr, TRUE);
  Present();
}

void TerminalPresenter::Render(int row, int first, int last) {
  std::array<cchar_t, Cols> run{};
  for (int col = first; col <= last; ++col) {
    const Cell cell = shadow_[row][col];
    // The phase is given as on because the shadow already holds the cell after the software blink;
    // a foreground still at 16 or above is left to the terminal.
    const CellLook look = LookOf(cell, abilities_, true);
    const Glyph& g = look.blank ? glyphs_[' '] : glyphs_[cell.ch];
    attr_t attrs = g.altCharset ? A_ALTCHARSET : A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    // A solid glyph needs reverse video to show the foreground colour. On a look that is already
    // reversed the two cancel, and the plain blank shows it.
    if (look.reverse != g.solid) attrs |= A_REVERSE;
    if (look.blink) attrs |= A_BLINK;
    const wchar_t text[2] = {g.wc, L'\0'};
    setcchar(&run[col - first], text, attrs, static_cast<short>(look.pair), nullptr);
  }
  mvwadd_wchnstr(stdscr, row, first, run.data(), last - first + 1);
}

void TerminalPresenter::Present() {
  const auto now = SteadyClock::now();
  // Set before the early returns, so a present that finds nothing to draw still restarts the frame
  // interval.
  lastShown_ = now;
  if (!active_ || tooSmall_) return;
  const bool phase = BlinkOnPhase(now);
  const bool blinkMoved = !abilities_.hardwareBlink && shownHasBlink_ && phase != shownPhase_;
  const bool cellsChanged = !shadowValid_ || screen_.Version() != shownVersion_ || blinkMoved;
  const bool wantCursor = screen_.CursorShown();
  const bool cursorMoved =
      wantCursor != cursorVisible_ ||
      (wantCursor && (screen_.Row() != cursorRow_ || screen_.Col() != cursorCol_));
  if (!cellsChanged && !cursorMoved) return;

  if (cellsChanged) {
    bool hasBlink = false;
    for (int row = 0; row < Rows; ++row) {
      int first = -1, last = -1;
      for (int col = 0; col < Cols; ++col) {
        const Cell& cell = screen_.At(row + 1, col + 1);
        // Tested on the screen's own cell, because the software blink brings shown below 16.
        if (cell.fg >= 16) hasBlink = true;
        const Cell shown = ShownInBlinkPhase(cell, abilities_, phase);
        // Unchanged cells between changed ones are drawn again from the shadow, which is right for
        // them already: changes in columns 3 and 9 give one run from 3 to 9.
        if (shadowValid_ && shown == shadow_[row][col]) continue;
        shadow_[row][col] = shown;
        if (first < 0) first = col;
        last = col;
      }
      if (first >= 0) Render(row, first, last);
    }
    shadowValid_ = true;
    shownVersion_ = screen_.Version();
    shownPhase_ = phase;
    shownHasBlink_ = hasBlink;
  }

  if (!wantCursor && cursorVisible_) {
    curs_set(0);
    leaveok(stdscr, TRUE);
    cursorVisible_ = false;
  }
  if (wantCursor) {
    // With leaveok on, curses may leave the cursor wherever its update ended. The screen counts
    // rows and columns from 1, curses from 0.
    leaveok(stdscr, FALSE);
    cursorRow_ = screen_.Row();
    cursorCol_ = screen_.Col();
    wmove(stdscr, cursorRow_ - 1, cursorCol_ - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  // Turned on after the update, so the cursor first appears in its new place.
  if (wantCursor && !cursorVisible_) {
    curs_set(1);
    cursorVisible_ = true;
  }
}

int TerminalPresenter::ReadWait(int ms) const {
  if (!abilities_.hardwareBlink && shownHasBlink_ && !tooSmall_) {
    // With 150 ms left in the phase, a wait of 1000 becomes 150 and one of 100 stays.
    const int toPhase = MsUntilNextBlinkPhase(SteadyClock::now());
    if (toPhase < ms) return toPhase;
  }
  return ms;
}

}  // namespace kdl
