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
  // Types one character; false when the entry is full.
  auto type = [&](char ch) {
    if (static_cast<int>(text.size()) >= LineEntryCapacity) return false;
    text.push_back(ch);
    s.PutChar(static_cast<unsigned char>(ch));
    return true;
  };
  s.ShowCursor(true);
  for (;;) {
    const KeyOrPaste next = WaitKeyOrPaste(program, io);
    if (next.paste) {
      for (char ch : next.text) {
        if (static_cast<unsigned char>(ch) < 32 || ch == 127) continue;  // as typing does
        if (!type(ch)) {
          io.console.Beep();  // one beep for the whole paste
          break;
        }
      }
      continue;
    }
    const std::string& key = next.text;
    int code = KeyCode(key);
    if (code == KeyReturn) break;
    if (code == KeyBackspace) {
      if (text.empty()) continue;
      text.pop_back();
      StepBack(s);
      int row = s.Row(), col = s.Col();
      s.PutChar(' ');
      s.Locate(row, col);
      continue;
    }
    if (key.size() != 1 || code < 32 || code == 127) continue;  // extended and control keys
    if (!type(key[0])) io.console.Beep();
  }
  s.ShowCursor(false);
  s.NewLine();
  return text;
}

}  // namespace kdl
