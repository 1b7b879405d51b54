#include "platform/terminal/Terminal.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "base/ProgramEnd.h"
#include "platform/terminal/TerminalExitText.h"
#include "platform/terminal/TerminalInput.h"
#include "platform/terminal/TerminalKeys.h"
#include "platform/terminal/TerminalLooks.h"
#include "platform/terminal/TerminalModes.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/terminal/TerminalProbe.h"
#include "platform/terminal/TerminalSignals.h"

namespace kdl {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int WakeMs = 250;  // longest block in a read: signals and blink are seen this often
constexpr int IdleMs = 20;   // the length of one Idle

bool LocaleIsUtf8() {
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "utf8" || codeset == "UTF8";
}

bool HasExitCaMode() {
  const char* rmcup = tigetstr("rmcup");
  return rmcup != nullptr && rmcup != reinterpret_cast<char*>(-1) && *rmcup != '\0';
}

}  // namespace

struct Terminal::Impl {
  explicit Impl(TextScreen& s) : presenter(s) {}

  SCREEN* curses = nullptr;
  bool active = false;
  bool utf8 = false;
  bool hasExitCaMode = false;
  ExitLooks exitLooks;  // how the last screen is shown again when the program ends
  TerminalPresenter presenter;
  TerminalInput input;

  bool ReadOne(int ms) { return input.ReadOne(ms, presenter); }
};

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
  SaveTerminalModes(outFd);
  NoteSignalsBeforeCurses();

  t.curses = newterm(nullptr, stdout, stdin);
  if (t.curses == nullptr) {
    ForgetTerminalModes();
    error = "curses could not be started on this terminal.";
    return false;
  }
  set_term(t.curses);
  t.active = true;
  t.utf8 = LocaleIsUtf8();

  raw();
  nonl();
  noecho();
  intrflush(stdscr, FALSE);
  KeypadTransmitOn();
  TerminalModesOn();
  // No meta(TRUE): it would send smm, which makes xterm send Alt as the eighth bit (Alt+a typing
  // an accented letter) and stays on after the program. Eight-bit input arrives whole without
  // it, since the terminal's modes pass all eight bits.
  const TerminalAbilities abilities = SetUpCursesColors();
  t.input.Begin(t.utf8);
  KeepDisplayResetText();
  t.hasExitCaMode = HasExitCaMode();
  t.exitLooks = ExitLooksOfTerminal(abilities);
  t.presenter.Begin(abilities, t.utf8);
  InstallTerminalSignals();
  return true;
}

void Terminal::Stop(bool leaveText) {
  Impl& t = *impl_;
  if (!t.active) return;
  t.active = false;
  // Only a screen that the user saw is shown again: not one drawn behind the size message.
  leaveText = leaveText && t.presenter.ShowsScreen();
  t.presenter.End();
  RestoreTerminalSignals();
  endwin();
  TerminalModesOff();
  // Made while the terminal's description is still loaded.
  const std::string text = leaveText ? ScreenForExit(screen_, t.utf8, t.exitLooks) : "";
  // Without an alternate screen to leave, the program's screen stays: clear it, so the screen
  // shown again below stands at the top as it stood.
  if (!t.hasExitCaMode && leaveText) {
    const char* clearScreen = tigetstr("clear");
    if (clearScreen != nullptr && clearScreen != reinterpret_cast<char*>(-1)) putp(clearScreen);
    std::fflush(stdout);
  }
  delscreen(t.curses);
  t.curses = nullptr;
  ForgetTerminalModes();
  if (leaveText) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

std::string Terminal::WaitKey() {
  for (;;) {
    KeyOrPaste next = WaitKeyOrPaste();
    if (!next.paste) return std::move(next.text);  // a paste is for text fields only
  }
}

KeyOrPaste Terminal::WaitKeyOrPaste() {
  Impl& t = *impl_;
  if (!t.active) throw ProgramEnd{ExitNoTerminal, "no terminal to read keys from"};
  // A key already typed is taken without drawing the screen first: keys typed ahead answer
  // their prompts at once, and the screen is shown as during long work, at most about 30 times
  // a second, until the program waits with nothing typed.
  bool drawn = false;
  for (;;) {
    EndIfSignalled();
    if (t.input.HasInput()) break;
    if (!drawn && t.ReadOne(0)) continue;
    t.presenter.Present();
    drawn = true;
    t.ReadOne(t.input.ReadWait(t.presenter.ReadWait(WakeMs)));
  }
  KeyOrPaste next = t.input.Take();
  if (drawn) {
    t.presenter.Present();
    t.presenter.MarkShown();  // the work this key starts is timed from here
  } else if (t.presenter.FrameDue()) {
    t.presenter.Present();
  }
  return next;
}

std::optional<std::string> Terminal::PollKey() {
  Impl& t = *impl_;
  if (!t.active) return std::nullopt;
  // Work that polls between its steps is shown at the rate of long work, not at every poll.
  if (t.presenter.FrameDue()) t.presenter.Present();
  // Read what is there until a key the program knows turns up; pastes are dropped.
  for (;;) {
    while (!t.input.HasInput() && t.ReadOne(0)) {
    }
    if (!t.input.HasInput()) return std::nullopt;
    KeyOrPaste next = t.input.Take();
    if (!next.paste) return std::move(next.text);
  }
}

void Terminal::Idle() {
  IdleFor(IdleMs);
}

void Terminal::IdleFor(int ms) {
  Impl& t = *impl_;
  if (!t.active) return;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    EndIfSignalled();
    t.presenter.Present();  // what changed, and the next phase of a software blink
    // Rounded up: a wait that ended a little early would look at the clock a second time.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) break;
    // A long wait still wakes as often as a wait for a key: for the blink and the signals.
    t.ReadOne(t.input.ReadWait(
        t.presenter.ReadWait(static_cast<int>(std::min<long long>(left, WakeMs)))));
  }
  t.presenter.MarkShown();
}

void Terminal::Beep() {
  if (impl_->active) beep();
}

void Terminal::ScreenChanged() {
  if (--changesUntilClockLook_ > 0) return;
  changesUntilClockLook_ = ChangesPerClockLook;
  PresentIfDue();
}

void Terminal::PresentIfDue() {
  Impl& t = *impl_;
  if (!t.active) return;
  if (t.presenter.FrameDue()) t.presenter.Present();
}

}  // namespace kdl
