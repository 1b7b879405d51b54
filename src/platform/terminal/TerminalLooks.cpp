/*
 * Turns a cell's DOS colours, blink and code page 437 code into what curses can draw.
 * SetUpCursesColors decides the abilities and makes the pairs; LookOf later finds them through the
 * same ColorPairOf and pairZeroShared, so both must keep one numbering. BuildGlyphs prepares the
 * characters as a table, while looks are worked out cell by cell. The blink functions depend only
 * on the time passed in.
 */
#include "platform/terminal/TerminalLooks.h"

#include <curses.h>

#include <cwchar>
#include <string_view>

#include "base/Tables.h"
#include "platform/pure/Cp437.h"

namespace kdl {

namespace {

// The curses line-drawing character standing in for a code page 437 character, where there is
// one. Double lines become single ones.
// clang-format off
const cchar_t* LineDrawingOf(unsigned char ch) {
  switch (ch) {
    case 179: case 186: return WACS_VLINE;
    case 196: case 205: return WACS_HLINE;
    case 218: case 201: case 213: case 214: return WACS_ULCORNER;
    case 191: case 187: case 184: case 183: return WACS_URCORNER;
    case 192: case 200: case 212: case 211: return WACS_LLCORNER;
    case 217: case 188: case 190: case 189: return WACS_LRCORNER;
    case 195: case 204: case 198: case 199: return WACS_LTEE;
    case 180: case 185: case 181: case 182: return WACS_RTEE;
    case 194: case 203: case 209: case 210: return WACS_TTEE;
    case 193: case 202: case 207: case 208: return WACS_BTEE;
    case 197: case 206: case 215: case 216: return WACS_PLUS;
    case 219: case 220: case 221: case 222: case 223: return WACS_BLOCK;
    case 176: case 177: case 178: return WACS_CKBOARD;
    case 248: return WACS_DEGREE;
    case 241: return WACS_PLMINUS;
    case 242: return WACS_GEQUAL;
    case 243: return WACS_LEQUAL;
    case 227: return WACS_PI;
    case 156: return WACS_STERLING;
    case 7: case 249: case 250: case 254: return WACS_BULLET;
    case 4: return WACS_DIAMOND;
    case 24: case 30: return WACS_UARROW;
    case 25: case 31: return WACS_DARROW;
    case 16: case 26: return WACS_RARROW;
    case 17: case 27: return WACS_LARROW;
    default: return nullptr;
  }
}
// clang-format on

// Plain ASCII stand-ins for code page 437, used where the terminal has no UTF-8.
constexpr std::string_view AsciiLow =  // 0-31
    " oo****ooooMFdd*><|!PS_|^v><L-^v";
// Indexed by the code minus 128: 156, the pound sign, is entry 28, an L.
constexpr std::string_view AsciiHigh =  // 128-255
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
// Cp437ToAscii indexes both tables without a bounds check, so a wrong length must not compile.
static_assert(AsciiLow.size() == 32 && AsciiHigh.size() == 128);

// Whether the terminal's alternate character set has the character (its acsc pairs name it);
// curses shows one it lacks as an ASCII stand-in.
bool TerminalHasAlternate(wchar_t wc) {
  const char* acsc = tigetstr("acsc");
  if (acsc == nullptr || acsc == reinterpret_cast<char*>(-1)) return false;
  // acsc is a run of pairs, the character's name first and then what the terminal uses for it;
  // hence the step of two, and the stop at an incomplete pair.
  for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
    if (static_cast<unsigned char>(p[0]) == wc) return true;
  }
  return false;
}

// Counts from the steady clock's own epoch, so setting the system time does not disturb the blink.
long long MsOf(std::chrono::steady_clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

}  // namespace

int CursesColorOf(int dosColor) {
  static constexpr std::array<int, 8> Base{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  // Bit 3 means bright and carries over as 8: DOS 12 has base 4, which is curses 1, and gives 9.
  return Base[dosColor & 7] + ((dosColor & 8) != 0 ? 8 : 0);
}

int ColorPairOf(int fg, int bg, bool pairZeroShared) {
  // Eight backgrounds for each foreground: 7 on 1 is index 57, and pair 58 when the pairs start at
  // 1.
  const int index = (fg & 15) * 8 + (bg & 7);
  if (!pairZeroShared) return index + 1;
  constexpr int GreyOnBlack = 7 * 8 + 0;
  if (index == GreyOnBlack) return 0;
  // Index 56 and index 0 trade places, so the 64 combinations still get distinct pairs from 0 to
  // 63.
  if (index == 0) return GreyOnBlack;
  return index;
}

TerminalAbilities SetUpCursesColors() {
  TerminalAbilities abilities;
  abilities.hardwareBlink = (termattrs() & A_BLINK) != 0;
  abilities.depth = ColorDepth::Mono;
  if (!has_colors() || start_color() != OK) return abilities;
  // Pair 0 is reserved, so 16 by 8 combinations need 129 pairs. A terminal with 16 colours but
  // only 64 to 128 pairs takes the eight-colour branch.
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8 + 1) {
    abilities.depth = ColorDepth::Sixteen;
    abilities.pairZeroShared = false;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    abilities.depth = ColorDepth::Eight;
    abilities.pairZeroShared = COLOR_PAIRS < 8 * 8 + 1;
  } else {
    return abilities;
  }
  const int foregrounds = abilities.depth == ColorDepth::Sixteen ? 16 : 8;
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const int pair = ColorPairOf(fg, bg, abilities.pairZeroShared);
      if (pair == 0) continue;  // fixed by curses as light grey on black
      init_pair(static_cast<short>(pair), static_cast<short>(CursesColorOf(fg)),
                static_cast<short>(CursesColorOf(bg)));
    }
  }
  return abilities;
}

Cell ShownInBlinkPhase(Cell cell, const TerminalAbilities& abilities, bool blinkOnPhase) {
  if ((cell.fg & 31) >= 16 && !abilities.hardwareBlink) {
    // Both results are below 16, so LookOf does not ask the terminal to blink the cell as well:
    // foreground 20 on background 1 becomes 4, then 1.
    cell.fg = blinkOnPhase ? static_cast<unsigned char>(cell.fg & 15)
                           : static_cast<unsigned char>(cell.bg & 7);
  }
  return cell;
}

bool BlinkOnPhase(std::chrono::steady_clock::time_point now) {
  // At 600 ms the division gives 2, an even count, so the phase is on; from 750 ms it is off.
  return (MsOf(now) / BlinkHalfMs) % 2 == 0;
}

int MsUntilNextBlinkPhase(std::chrono::steady_clock::time_point now) {
  // At 600 ms this is 250 - 100 = 150. On a phase boundary it is the full 250 and not 0, so a wait
  // cut to it does not return at once.
  return static_cast<int>(BlinkHalfMs - MsOf(now) % BlinkHalfMs);
}

CellLook LookOf(Cell cell, const TerminalAbilities& abilities, bool blinkOnPhase) {
  cell = ShownInBlinkPhase(cell, abilities, blinkOnPhase);
  int fg = cell.fg & 31;
  const int bg = cell.bg & 7;
  CellLook look;
  if (fg >= 16) {  // left blinking: the terminal blinks it
    fg &= 15;
    look.blink = true;
  }
  switch (abilities.depth) {
    case ColorDepth::Sixteen:
      look.pair = ColorPairOf(fg, bg, abilities.pairZeroShared);
      break;
    case ColorDepth::Eight:
      look.pair = ColorPairOf(fg & 7, bg, abilities.pairZeroShared);
      look.bold = fg >= 8;
      break;
    case ColorDepth::Mono: {
      // Text on a background brighter than itself reads as reverse video. The colours by
      // brightness: black, blue, red, magenta, green, cyan, brown, light grey, then the bright.
      static constexpr std::array<int, 8> Brightness{0, 1, 4, 5, 2, 3, 6, 7};
      // Bright colours rank 8 above their dark forms, so no background outranks them. Red (4) on
      // light grey (7) has ink 2 against 7 and is reversed.
      const int ink = Brightness[fg & 7] + (fg >= 8 ? 8 : 0);
      look.reverse = Brightness[bg] > ink;
      look.bold = fg >= 8;
      // Without colours, text in its background's colour would become readable, so it is drawn as
      // a space. The off phase of the software blink hides a cell the same way.
      look.blank = fg == bg;
      break;
    }
  }
  return look;
}

char Cp437ToAscii(unsigned char ch) {
  if (ch < 32) return AsciiLow[ch];
  // 127 is a visible glyph in code page 437 but a control character in ASCII, so it cannot pass
  // through unchanged as 32 to 126 do.
  if (ch == 127) return '^';
  if (ch < 128) return static_cast<char>(ch);
  return AsciiHigh[ch - 128];
}

std::array<Glyph, 256> BuildGlyphs(bool utf8) {
  std::array<Glyph, 256> glyphs{};
  for (int i = 0; i < 256; ++i) {
    const auto ch = static_cast<unsigned char>(i);
    Glyph g;
    if (utf8) {
      const auto wc = static_cast<wchar_t>(Cp437ToUnicode[ch]);
      // A glyph the locale cannot show in one column would shift the rest of the row.
      g.wc = wcwidth(wc) == 1 ? wc : static_cast<wchar_t>(Cp437ToAscii(ch));
    } else if (const cchar_t* line = LineDrawingOf(ch)) {
      wchar_t wide[CCHARW_MAX + 1] = {};
      attr_t attrs = A_NORMAL;
      short pair = 0;
      // Takes the curses character apart. If A_ALTCHARSET is set, the wide character is only a
      // name within the alternate set, and drawn without that attribute it would appear as an
      // ordinary letter.
      if (getcchar(line, wide, &attrs, &pair, nullptr) == OK && wide[0] != 0) {
        g.wc = wide[0];
        g.altCharset = (attrs & A_ALTCHARSET) != 0;
      } else {
        g.wc = static_cast<wchar_t>(Cp437ToAscii(ch));
      }
    } else {
      g.wc = static_cast<wchar_t>(Cp437ToAscii(ch));
    }
    // The full block as ASCII would be '#'.
    if (ch == static_cast<unsigned char>(box::FullBlock) &&
        (g.altCharset ? !TerminalHasAlternate(g.wc)
                      : g.wc != static_cast<wchar_t>(Cp437ToUnicode[ch]))) {
      g = Glyph{L' ', false, true};
    }
    glyphs[ch] = g;
  }
  return glyphs;
}

}  // namespace kdl
