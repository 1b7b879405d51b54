// The ncursesw backend of the text screen.
//
// Presentation: the TextScreen is the truth; a shadow copy holds what the terminal shows. A
// present compares the two and hands curses only the changed stretch of each row, written with
// mvwadd_wchnstr (it neither moves the cursor nor wraps, so the bottom-right cell is safe), with
// every cell's glyph, colour pair and attributes set explicitly. curses then sends its own
// minimal update. Presents happen when the program waits (WaitKey, Idle), and during long work
// (screen changes, key polls) when at least FrameInterval has passed since the last present or
// the end of the last wait; so a screen built between two waits is shown as one frame, and a
// progress counter still moves.
//
// Waits never spin: every read blocks in get_wch with a timeout of at most WakeMs, after which
// the wait looks at the end signals, the software blink and the terminal's health.
//
// Keys: curses decodes the escape sequences (with extra bindings for common variants), and
// TranslateCursesKey alone turns its results into the program's keys. Keys read while the
// program is not asking for one (during Idle) are queued and handed out in order.
#include "platform/Terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string_view>
#include <vector>

#include "base/ProgramEnd.h"
#include "base/Tables.h"
#include "platform/Cp437.h"

namespace kdl {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int Rows = TextScreen::Rows;
constexpr int Cols = TextScreen::Cols;
constexpr auto FrameInterval = std::chrono::milliseconds(33);  // about 30 presents a second
constexpr int WakeMs = 250;       // longest block in a read: signals and blink are seen this often
constexpr int IdleMs = 20;        // the length of one Idle
constexpr int BlinkHalfMs = 250;  // software blink: on and off phases
constexpr int DefaultEscDelayMs = 25;
// Reads that fail at once, again and again, with no signal and no timeout: the terminal is gone.
constexpr int MaxEarlyFailures = 40;

// The terminal's reason for refusing to run, or nothing when curses can drive it. Defined at the
// end of the file, where <term.h> and its capability macros cannot reach the rest of the code.
std::optional<std::string> ProbeTerminal(int fd);

// Signal state, shared with the handlers.
volatile std::sig_atomic_t gEndSignal = 0;  // SIGINT, SIGTERM or SIGHUP seen
volatile std::sig_atomic_t gHaveSavedModes = 0;
struct termios gSavedModes;  // the terminal modes from before curses
int gTtyFd = -1;
char gResetText[512];  // sequences that restore the terminal's display
std::size_t gResetLength = 0;

constexpr std::array<int, 3> EndSignals{SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 5> CrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void OnEndSignal(int signo) {
  gEndSignal = signo;
}

// A crash: give the user the terminal back in its old modes, then die of the signal as before.
void OnCrashSignal(int signo) {
  if (gHaveSavedModes) {
    if (gResetLength > 0) {
      ssize_t written = write(gTtyFd, gResetText, gResetLength);
      (void)written;
    }
    tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  }
  std::signal(signo, SIG_DFL);
  std::raise(signo);
}

// Common variants of the sequences that terminals send for the editing and function keys, for
// those whose terminal description names only one form.
struct KeyBinding {
  const char* sequence;
  int code;
};
constexpr KeyBinding ExtraKeyBindings[] = {
    {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME},   {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},    {"\033OF", KEY_END},    {"\033[4~", KEY_END},    {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033[E", KEY_B2},     {"\033OE", KEY_B2},     {"\033[G", KEY_B2},      {"\033OM", KEY_ENTER},
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)},  {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)},
};

std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

bool LocaleIsUtf8() {
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "utf8" || codeset == "UTF8";
}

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

int MsUntilNextBlinkPhase(SteadyClock::time_point now) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return static_cast<int>(BlinkHalfMs - ms % BlinkHalfMs);
}

bool BlinkOnPhase(SteadyClock::time_point now) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return (ms / BlinkHalfMs) % 2 == 0;
}

// Plain ASCII stand-ins for code page 437, used where the terminal has no UTF-8.
constexpr std::string_view AsciiLow =  // 0-31
    " oo****ooooMFdd*><|!PS_|^v><L-^v";
constexpr std::string_view AsciiHigh =  // 128-255
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
static_assert(AsciiLow.size() == 32 && AsciiHigh.size() == 128);

}  // namespace

std::optional<std::string> TranslateCursesKey(int result, unsigned int ch) {
  if (result == KEY_CODE_YES) {
    const int code = static_cast<int>(ch);
    switch (code) {
      case KEY_UP:
        return Extended(scan::Up);
      case KEY_DOWN:
        return Extended(scan::Down);
      case KEY_LEFT:
        return Extended(scan::Left);
      case KEY_RIGHT:
        return Extended(scan::Right);
      case KEY_HOME:
      case KEY_A1:
      case KEY_FIND:
        return Extended(scan::Home);
      case KEY_END:
      case KEY_C1:
      case KEY_SELECT:
      case KEY_LL:
        return Extended(scan::End);
      case KEY_PPAGE:
      case KEY_A3:
        return Extended(scan::PgUp);
      case KEY_NPAGE:
      case KEY_C3:
        return Extended(scan::PgDn);
      case KEY_IC:
        return Extended(scan::Ins);
      case KEY_DC:
        return Extended(scan::Del);
      case KEY_ENTER:
        return std::string(1, static_cast<char>(KeyReturn));
      case KEY_BACKSPACE:
        return std::string(1, static_cast<char>(KeyBackspace));
      default:
        if (code >= KEY_F(1) && code <= KEY_F(10)) return Extended(scan::F1 + code - KEY_F(1));
        return std::nullopt;  // KEY_B2, KEY_RESIZE, KEY_MOUSE and the rest mean nothing here
    }
  }
  if (result != OK) return std::nullopt;
  switch (ch) {
    case 0:
      return std::nullopt;  // would read as the start of an extended key
    case 10:
    case 13:
      return std::string(1, static_cast<char>(KeyReturn));
    case 8:
    case 127:
      return std::string(1, static_cast<char>(KeyBackspace));
    default:
      break;
  }
  if (ch < 128) return std::string(1, static_cast<char>(ch));
  std::optional<unsigned char> code = UnicodeToCp437(static_cast<char32_t>(ch));
  if (!code || *code == 0) return std::nullopt;
  return std::string(1, static_cast<char>(*code));
}

int CursesColorOf(int dosColor) {
  static constexpr std::array<int, 8> Base{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return Base[dosColor & 7] + ((dosColor & 8) != 0 ? 8 : 0);
}

int ColorPairOf(int fg, int bg, bool pairZeroShared) {
  const int index = (fg & 15) * 8 + (bg & 7);
  if (!pairZeroShared) return index + 1;
  constexpr int GreyOnBlack = 7 * 8 + 0;
  if (index == GreyOnBlack) return 0;
  if (index == 0) return GreyOnBlack;
  return index;
}

CellLook LookOf(Cell cell, const TerminalAbilities& abilities, bool blinkOnPhase) {
  int fg = cell.fg & 31;
  const int bg = cell.bg & 7;
  CellLook look;
  if (fg >= 16) {
    fg &= 15;
    if (abilities.hardwareBlink) {
      look.blink = true;
    } else if (!blinkOnPhase) {
      fg = bg;
    }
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
      const int ink = Brightness[fg & 7] + (fg >= 8 ? 8 : 0);
      look.reverse = Brightness[bg] > ink;
      look.bold = fg >= 8;
      look.blank = fg == bg;
      break;
    }
  }
  return look;
}

char Cp437ToAscii(unsigned char ch) {
  if (ch < 32) return AsciiLow[ch];
  if (ch == 127) return '^';
  if (ch < 128) return static_cast<char>(ch);
  return AsciiHigh[ch - 128];
}

std::string ScreenTextForExit(const TextScreen& screen, bool utf8) {
  auto isBlank = [](unsigned char ch) { return ch == ' ' || ch == 0; };
  int lastRow = 0;
  for (int row = 1; row <= Rows; ++row) {
    for (int col = 1; col <= Cols; ++col) {
      if (!isBlank(screen.At(row, col).ch)) lastRow = row;
    }
  }
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    int end = Cols;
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

std::string TooSmallMessage(int cols, int rows) {
  return "KDL needs a terminal of 80 columns by 25 rows; this one is " + std::to_string(cols) +
         "x" + std::to_string(rows) + ".";
}

struct Terminal::Impl {
  explicit Impl(TextScreen& s) : screen(s) {}

  TextScreen& screen;
  SCREEN* curses = nullptr;
  bool active = false;
  bool utf8 = false;
  bool hasExitCaMode = false;
  TerminalAbilities abilities;

  // What each code page 437 code is drawn as: a wide character and any attribute it needs
  // (the alternate character set of the line-drawing characters).
  struct Glyph {
    wchar_t wc = L' ';
    attr_t attrs = A_NORMAL;
  };
  std::array<Glyph, 256> glyphs{};

  // What the terminal shows now (cells after the blink), and how it was shown.
  std::array<std::array<Cell, Cols>, Rows> shadow{};
  bool shadowValid = false;
  std::uint64_t shownVersion = 0;
  bool shownPhase = true;
  bool shownHasBlink = false;
  bool cursorVisible = false;
  int cursorRow = 0;
  int cursorCol = 0;
  bool tooSmall = false;
  SteadyClock::time_point lastShown{};

  std::deque<std::string> keys;
  int earlyFailures = 0;

  std::array<struct sigaction, EndSignals.size()> oldEnd{};
  std::array<struct sigaction, CrashSignals.size()> oldCrash{};

  void BuildGlyphs();
  void SetUpColors();
  void BindKeys();
  void InstallSignals();
  void RestoreSignals();
  void RecordResetText();

  bool FitsTerminal() const {
    int h = 0, w = 0;
    getmaxyx(stdscr, h, w);
    return h >= Rows && w >= Cols;
  }
  void ShowTooSmall();
  void Resized();
  void Present();
  Cell Visible(Cell cell, bool phase) const;
  void Render(int row, int first, int last);

  void CheckEndSignal() {
    if (gEndSignal != 0) {
      int signo = gEndSignal;
      gEndSignal = 0;
      throw ProgramEnd{ExitSignalBase + signo, ""};
    }
  }
  [[noreturn]] void TerminalGone() { throw ProgramEnd{ExitFailure, "the terminal went away"}; }
  bool InputLost() const;
  // Reads at most one key from curses, waiting up to ms (0: not at all). Returns whether curses
  // delivered anything; a key the program knows is queued.
  bool ReadOne(int ms);
  // The wait of a read: up to the next blink phase where cells blink in software.
  int ReadWait(int ms) const;
};

void Terminal::Impl::BuildGlyphs() {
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
      if (getcchar(line, wide, &attrs, &pair, nullptr) == OK && wide[0] != 0) {
        g.wc = wide[0];
        g.attrs = attrs & A_ALTCHARSET;
      } else {
        g.wc = static_cast<wchar_t>(Cp437ToAscii(ch));
      }
    } else {
      g.wc = static_cast<wchar_t>(Cp437ToAscii(ch));
    }
    glyphs[ch] = g;
  }
}

void Terminal::Impl::SetUpColors() {
  abilities.hardwareBlink = (termattrs() & A_BLINK) != 0;
  abilities.depth = ColorDepth::Mono;
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8 + 1) {
    abilities.depth = ColorDepth::Sixteen;
    abilities.pairZeroShared = false;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    abilities.depth = ColorDepth::Eight;
    abilities.pairZeroShared = COLOR_PAIRS < 8 * 8 + 1;
  } else {
    return;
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
}

void Terminal::Impl::BindKeys() {
  for (const KeyBinding& b : ExtraKeyBindings) {
    if (key_defined(b.sequence) == 0) define_key(b.sequence, b.code);
  }
}

void Terminal::Impl::InstallSignals() {
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  end.sa_flags = 0;  // no SA_RESTART: a blocked read returns, and the wait sees the flag
  for (std::size_t i = 0; i < EndSignals.size(); ++i) {
    sigaction(EndSignals[i], nullptr, &oldEnd[i]);
    // A signal ignored by whoever started the program (nohup, a background job) stays ignored.
    if (oldEnd[i].sa_handler != SIG_IGN) sigaction(EndSignals[i], &end, nullptr);
  }

  struct sigaction crash {};
  crash.sa_handler = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
    sigaction(CrashSignals[i], &crash, &oldCrash[i]);
  }
}

void Terminal::Impl::RestoreSignals() {
  for (std::size_t i = 0; i < EndSignals.size(); ++i) sigaction(EndSignals[i], &oldEnd[i], nullptr);
  for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
    sigaction(CrashSignals[i], &oldCrash[i], nullptr);
  }
}

// The display part of what endwin would send, kept ready for the crash handler, which may not
// call curses.
void Terminal::Impl::RecordResetText() {
  gResetLength = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* text = tigetstr(cap);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
    const std::size_t n = std::strlen(text);
    if (gResetLength + n > sizeof gResetText) break;
    std::memcpy(gResetText + gResetLength, text, n);
    gResetLength += n;
  }
  const char* rmcup = tigetstr("rmcup");
  hasExitCaMode = rmcup != nullptr && rmcup != reinterpret_cast<char*>(-1) && *rmcup != '\0';
}

void Terminal::Impl::ShowTooSmall() {
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  werase(stdscr);
  // Word-wrapped short of the last column, each line centred, the block on the middle rows.
  const std::string message = TooSmallMessage(w, h);
  const std::size_t width = w > 1 ? static_cast<std::size_t>(w - 1) : 1;
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t end = message.find(' ', at);
    if (end == std::string::npos) end = message.size();
    std::string word = message.substr(at, end - at);
    at = end + 1;
    while (word.size() > width) {  // a word wider than the terminal is cut
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  int row = h > static_cast<int>(lines.size()) ? (h - static_cast<int>(lines.size())) / 2 : 0;
  for (const std::string& text : lines) {
    if (row >= h) break;
    mvwaddstr(stdscr, row++, (w - static_cast<int>(text.size())) / 2, text.c_str());
  }
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

// Whatever the size was, everything is drawn again from the cells.
void Terminal::Impl::Resized() {
  shadowValid = false;
  tooSmall = !FitsTerminal();
  if (tooSmall) {
    ShowTooSmall();
    return;
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  Present();
}

Cell Terminal::Impl::Visible(Cell cell, bool phase) const {
  if (cell.fg >= 16 && !abilities.hardwareBlink) {
    cell.fg = phase ? static_cast<unsigned char>(cell.fg & 15) : cell.bg;
  }
  return cell;
}

void Terminal::Impl::Render(int row, int first, int last) {
  std::array<cchar_t, Cols> run{};
  for (int col = first; col <= last; ++col) {
    const Cell cell = shadow[row][col];
    const CellLook look = LookOf(cell, abilities, true);
    const Glyph& g = look.blank ? glyphs[' '] : glyphs[cell.ch];
    attr_t attrs = g.attrs;
    if (look.bold) attrs |= A_BOLD;
    if (look.reverse) attrs |= A_REVERSE;
    if (look.blink) attrs |= A_BLINK;
    const wchar_t text[2] = {g.wc, L'\0'};
    setcchar(&run[col - first], text, attrs, static_cast<short>(look.pair), nullptr);
  }
  mvwadd_wchnstr(stdscr, row, first, run.data(), last - first + 1);
}

void Terminal::Impl::Present() {
  const auto now = SteadyClock::now();
  lastShown = now;
  if (!active || tooSmall) return;
  const bool phase = BlinkOnPhase(now);
  const bool blinkMoved = !abilities.hardwareBlink && shownHasBlink && phase != shownPhase;
  const bool cellsChanged = !shadowValid || screen.Version() != shownVersion || blinkMoved;
  const bool wantCursor = screen.CursorShown();
  const bool cursorMoved = wantCursor != cursorVisible ||
                           (wantCursor && (screen.Row() != cursorRow || screen.Col() != cursorCol));
  if (!cellsChanged && !cursorMoved) return;

  if (cellsChanged) {
    bool hasBlink = false;
    for (int row = 0; row < Rows; ++row) {
      int first = -1, last = -1;
      for (int col = 0; col < Cols; ++col) {
        const Cell& cell = screen.At(row + 1, col + 1);
        if (cell.fg >= 16) hasBlink = true;
        const Cell shown = Visible(cell, phase);
        if (shadowValid && shown == shadow[row][col]) continue;
        shadow[row][col] = shown;
        if (first < 0) first = col;
        last = col;
      }
      if (first >= 0) Render(row, first, last);
    }
    shadowValid = true;
    shownVersion = screen.Version();
    shownPhase = phase;
    shownHasBlink = hasBlink;
  }

  if (!wantCursor && cursorVisible) {
    curs_set(0);
    leaveok(stdscr, TRUE);
    cursorVisible = false;
  }
  if (wantCursor) {
    leaveok(stdscr, FALSE);
    cursorRow = screen.Row();
    cursorCol = screen.Col();
    wmove(stdscr, cursorRow - 1, cursorCol - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (wantCursor && !cursorVisible) {
    curs_set(1);
    cursorVisible = true;
  }
}

bool Terminal::Impl::InputLost() const {
  const int fd = fileno(stdin);
  struct pollfd p {
    fd, POLLIN, 0
  };
  if (poll(&p, 1, 0) < 0) return errno == EBADF;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  return !isatty(fd) && (errno == EBADF || errno == EIO);
}

int Terminal::Impl::ReadWait(int ms) const {
  if (!abilities.hardwareBlink && shownHasBlink && !tooSmall) {
    const int toPhase = MsUntilNextBlinkPhase(SteadyClock::now());
    if (toPhase < ms) return toPhase;
  }
  return ms;
}

bool Terminal::Impl::ReadOne(int ms) {
  CheckEndSignal();
  wtimeout(stdscr, ms);
  const auto started = SteadyClock::now();
  wint_t ch = 0;
  errno = 0;
  const int result = wget_wch(stdscr, &ch);
  const int readError = errno;
  if (result == ERR) {
    CheckEndSignal();
    if (readError == EIO || readError == EBADF || InputLost()) TerminalGone();
    // A read that failed long before its timeout, with no signal behind it: counted, so that a
    // terminal that fails without saying so still ends the program instead of spinning.
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started);
    if (ms > 0 && waited.count() < ms / 2 && readError != EINTR) {
      if (++earlyFailures >= MaxEarlyFailures) TerminalGone();
    } else {
      earlyFailures = 0;
    }
    return false;
  }
  earlyFailures = 0;
  if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
    Resized();
    return true;
  }
  if (tooSmall) return true;  // keys typed at the size message are not meant for the program
  if (std::optional<std::string> key = TranslateCursesKey(result, static_cast<unsigned int>(ch))) {
    keys.push_back(std::move(*key));
  }
  return true;
}

Terminal::Terminal(TextScreen& screen) : impl_(std::make_unique<Impl>(screen)), screen_(screen) {
  screen_.SetObserver(this);
}

Terminal::~Terminal() {
  Stop(false);
  screen_.SetObserver(nullptr);
}

bool Terminal::Start(std::string& error) {
  Impl& t = *impl_;
  if (t.active) return true;
  const int outFd = fileno(stdout);
  if (std::optional<std::string> why = ProbeTerminal(outFd)) {
    error = *why;
    return false;
  }
  gTtyFd = outFd;
  gHaveSavedModes = tcgetattr(outFd, &gSavedModes) == 0 ? 1 : 0;

  t.curses = newterm(nullptr, stdout, stdin);
  if (t.curses == nullptr) {
    gHaveSavedModes = 0;
    error = "curses could not be started on this terminal.";
    return false;
  }
  set_term(t.curses);
  t.active = true;
  t.utf8 = LocaleIsUtf8();

  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(DefaultEscDelayMs);
  raw();
  nonl();
  noecho();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  t.SetUpColors();
  t.BuildGlyphs();
  t.BindKeys();
  t.RecordResetText();
  curs_set(0);
  leaveok(stdscr, TRUE);
  t.cursorVisible = false;
  t.InstallSignals();

  t.shadowValid = false;
  t.tooSmall = !t.FitsTerminal();
  if (t.tooSmall) t.ShowTooSmall();
  t.lastShown = SteadyClock::now();
  return true;
}

void Terminal::Stop(bool leaveText) {
  Impl& t = *impl_;
  if (!t.active) return;
  t.active = false;
  t.RestoreSignals();
  endwin();
  // Without an alternate screen to leave, the program's screen stays: clear it, so the text
  // below stands at the top as it stood on the screen.
  if (!t.hasExitCaMode && leaveText) {
    const char* clearScreen = tigetstr("clear");
    if (clearScreen != nullptr && clearScreen != reinterpret_cast<char*>(-1)) putp(clearScreen);
    std::fflush(stdout);
  }
  delscreen(t.curses);
  t.curses = nullptr;
  gHaveSavedModes = 0;
  gResetLength = 0;
  if (leaveText) {
    const std::string text = ScreenTextForExit(screen_, t.utf8);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

std::string Terminal::WaitKey() {
  Impl& t = *impl_;
  if (!t.active) throw ProgramEnd{ExitNoTerminal, "no terminal to read keys from"};
  for (;;) {
    t.CheckEndSignal();
    if (!t.keys.empty()) break;
    t.Present();
    t.ReadOne(t.ReadWait(WakeMs));
  }
  std::string key = std::move(t.keys.front());
  t.keys.pop_front();
  t.Present();
  t.lastShown = SteadyClock::now();  // the work this key starts is timed from here
  return key;
}

std::optional<std::string> Terminal::PollKey() {
  Impl& t = *impl_;
  if (!t.active) return std::nullopt;
  // Work that polls between its steps is shown at the rate of long work, not at every poll.
  if (SteadyClock::now() - t.lastShown >= FrameInterval) t.Present();
  // Drain what curses has ready until a key the program knows turns up.
  while (t.keys.empty() && t.ReadOne(0)) {
  }
  if (t.keys.empty()) return std::nullopt;
  std::string key = std::move(t.keys.front());
  t.keys.pop_front();
  return key;
}

void Terminal::Idle() {
  Impl& t = *impl_;
  if (!t.active) return;
  t.Present();
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(IdleMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
            .count();
    if (left <= 0) break;
    t.ReadOne(static_cast<int>(left));
  }
  t.CheckEndSignal();
  t.lastShown = SteadyClock::now();
}

void Terminal::Beep() {
  if (impl_->active) beep();
}

void Terminal::ScreenChanged() {
  Impl& t = *impl_;
  if (!t.active) return;
  if (SteadyClock::now() - t.lastShown >= FrameInterval) t.Present();
}

}  // namespace kdl

// <term.h> defines a macro for every capability name (lines, columns, bell ...), so it comes
// after all other code of this file.
#include <term.h>

namespace kdl {
namespace {

std::optional<std::string> ProbeTerminal(int fd) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    return "TERM is not set, so the kind of terminal is unknown.";
  }
  int status = 0;
  if (setupterm(type, fd, &status) != OK) {
    if (status == -1) return "the terminal description database could not be found.";
    return "the terminal type '" + std::string(type) +
           "' is unknown or too limited for a full-screen program.";
  }
  const char* move = tigetstr("cup");
  const bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1) && *move != '\0';
  const bool hardCopy = tigetflag("hc") > 0;
  del_curterm(cur_term);
  if (!canMove || hardCopy) {
    return "the terminal type '" + std::string(type) + "' cannot place text on the screen.";
  }
  return std::nullopt;
}

}  // namespace
}  // namespace kdl
