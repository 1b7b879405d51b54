/*
 * Turns the screen's characters, without their colours, into lines of text in two passes: one
 * finds the last row to keep, the other writes the trimmed rows.
 */
#include "platform/TerminalExitText.h"

#include "platform/Cp437.h"
#include "platform/TerminalLooks.h"

namespace kdl {

std::string ScreenTextForExit(const TextScreen& screen, bool utf8) {
  auto isBlank = [](unsigned char ch) { return ch == ' ' || ch == 0; };
  // Stays 0 on a wholly blank screen, which then gives an empty string; blank rows above the last
  // text keep their line feeds.
  int lastRow = 0;
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int col = 1; col <= TextScreen::Cols; ++col) {
      if (!isBlank(screen.At(row, col).ch)) lastRow = row;
    }
  }
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    int end = TextScreen::Cols;
    while (end > 0 && isBlank(screen.At(row, end).ch)) --end;
    for (int col = 1; col <= end; ++col) {
      unsigned char ch = screen.At(row, col).ch;
      if (utf8) {
        AppendUtf8(out, Cp437ToUnicode[ch]);
      } else {
        out.push_back(Cp437ToAscii(ch));
      }
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace kdl
