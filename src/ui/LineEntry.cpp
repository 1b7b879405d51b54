/*
 * Prints a prompt, then takes keys from WaitAnyKey until Return, keeping the text and its echo in
 * step: a stored character is put on the screen and one taken back is blanked there.
 */
#include "ui/LineEntry.h"

#include "ui/KeyWaits.h"

namespace kdl {

namespace {
// Moves the cursor one cell back, to column 80 of the row above after column 1.
void StepBack(TextScreen& s) {
  if (s.Col() > 1) {
    s.Locate(s.Row(), s.Col() - 1);
  } else if (s.Row() > 1) {
    s.Locate(s.Row() - 1, TextScreen::Cols);
  }
}
}  // namespace

std::string LineEntry(Program& program, Platform& io, std::string_view prompt) {
  TextScreen& s = io.screen;
  s.Print(prompt);
  std::string text;
  s.ShowCursor(true);
  for (;;) {
    const std::string& key = WaitAnyKey(program, io);
    int code = KeyCode(key);
    if (code == KeyReturn) break;
    if (code == KeyBackspace) {
      // With nothing typed the cursor must not step back into the prompt.
      if (text.empty()) continue;
      text.pop_back();
      StepBack(s);
      // Writing the blank moves the cursor on, so its place is kept and restored.
      int row = s.Row(), col = s.Col();
      s.PutChar(' ');
      s.Locate(row, col);
      continue;
    }
    if (key.size() != 1 || code < 32 || code == 127) continue;  // extended and control keys
    if (static_cast<int>(text.size()) >= LineEntryCapacity) {
      io.console.Beep();
      continue;
    }
    text.push_back(key[0]);
    s.PutChar(static_cast<unsigned char>(key[0]));
  }
  s.ShowCursor(false);
  s.NewLine();
  return text;
}

}  // namespace kdl
