#include "platform/terminal/TerminalExitText.h"

#include <curses.h>
#include <term.h>

#include <vector>

#include "base/Tables.h"
#include "platform/pure/Cp437.h"

namespace kdl {

namespace {

// What tputs sends for a capability's text: its padding ("$<2>") taken out.
std::string* gCollected = nullptr;
int Collect(int ch) {
  gCollected->push_back(static_cast<char>(ch));
  return ch;
}
std::string Expanded(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  gCollected = &out;
  tputs(text, 1, Collect);
  gCollected = nullptr;
  return out;
}

const char* RawCapability(const char* name) {
  const char* text = tigetstr(name);
  return text == nullptr || text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

std::string Capability(const char* name) {
  return Expanded(RawCapability(name));
}

// A capability with one number: setaf or setab. The colours are formatted now, while the
// terminal's description is loaded.
std::function<std::string(int)> ColourCapability(const char* name) {
  const char* pattern = RawCapability(name);
  if (pattern == nullptr) return {};
  std::vector<std::string> texts;
  for (int colour = 0; colour < 16; ++colour) texts.push_back(Expanded(tiparm(pattern, colour)));
  return [texts](int colour) { return texts[static_cast<size_t>(colour & 15)]; };
}

bool IsBlank(unsigned char ch) {
  return ch == ' ' || ch == 0;
}

// The sequences that give a cell its look, starting from the normal look; solid: the cell is a
// full block drawn as a blank in reverse video.
std::string LookText(Cell cell, const ExitLooks& looks, bool solid) {
  const CellLook look = LookOf(cell, looks.abilities, true);
  std::string text = looks.normal;
  if (look.bold) text += looks.bold;
  if (look.blink) text += looks.blink;
  if (look.reverse != solid) text += looks.reverse;
  if (looks.abilities.depth != ColorDepth::Mono && looks.foreground && looks.background) {
    const Cell shown = ShownInBlinkPhase(cell, looks.abilities, true);
    int fg = shown.fg & 15;
    if (looks.abilities.depth == ColorDepth::Eight) fg &= 7;  // bright is bold there
    text += looks.foreground(CursesColorOf(fg));
    text += looks.background(CursesColorOf(shown.bg & 7));
  }
  return text;
}

void AppendGlyph(std::string& out, unsigned char ch, bool utf8) {
  if (utf8) {
    AppendUtf8(out, Cp437ToUnicode[ch]);
  } else {
    out.push_back(Cp437ToAscii(ch));
  }
}

}  // namespace

ExitLooks ExitLooksOfTerminal(const TerminalAbilities& abilities) {
  ExitLooks looks;
  looks.abilities = abilities;
  looks.normal = Capability("sgr0");
  looks.bold = Capability("bold");
  if (abilities.hardwareBlink) looks.blink = Capability("blink");
  looks.reverse = Capability("rev");
  if (abilities.depth != ColorDepth::Mono) {
    looks.foreground = ColourCapability("setaf");
    looks.background = ColourCapability("setab");
  }
  return looks;
}

std::string ScreenForExit(const TextScreen& screen, bool utf8, const ExitLooks& looks) {
  const bool withLooks = !looks.normal.empty();
  std::string out;
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    int end = TextScreen::Cols;
    if (!withLooks) {
      while (end > 0 && IsBlank(screen.At(row, end).ch)) --end;
    }
    std::string shownLook;
    for (int col = 1; col <= end; ++col) {
      const Cell cell = screen.At(row, col);
      // Plain ASCII has no full block: a blank in reverse video stands in (a blank alone where
      // the terminal shows no looks), never '#'.
      const bool block = !utf8 && cell.ch == static_cast<unsigned char>(box::FullBlock);
      if (withLooks) {
        const CellLook cellLook = LookOf(cell, looks.abilities, true);
        const bool solid = block && !cellLook.blank;
        std::string look = LookText(cell, looks, solid);
        if (look != shownLook) {
          out += look;
          shownLook = std::move(look);
        }
        AppendGlyph(out, cellLook.blank || solid ? ' ' : cell.ch, utf8);
      } else {
        AppendGlyph(out, block ? ' ' : cell.ch, utf8);
      }
    }
    if (withLooks) out += looks.normal;
    out.push_back('\n');
  }
  return out;
}

}  // namespace kdl
