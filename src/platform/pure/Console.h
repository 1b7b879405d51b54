// The keyboard and the bell, and the moments at which the screen is shown.
// The real one is the terminal backend; tests replace it with a scripted one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kdl {

// What a text field is given: a key, or the text of a paste.
struct KeyOrPaste {
  bool paste = false;
  // The key as WaitKey gives it; for a paste its printable characters in code page 437, each
  // line end a blank (never empty).
  std::string text;
};

class Console {
 public:
  virtual ~Console() = default;
  // Shows the screen, then blocks until a key arrives. A key is one character, or two for an
  // extended key: a zero and the scan code. A paste that arrives meanwhile is dropped whole:
  // only a text field takes one.
  virtual std::string WaitKey() = 0;
  // As WaitKey, for a text field: a paste comes as one, in its place among the keys.
  virtual KeyOrPaste WaitKeyOrPaste() { return {false, WaitKey()}; }
  // Shows the screen and returns a key if one is waiting, without blocking (pastes dropped).
  virtual std::optional<std::string> PollKey() = 0;
  // Shows the screen and waits a short while (about 20 ms); keys typed meanwhile stay queued.
  virtual void Idle() = 0;
  // Shows the screen and waits about ms milliseconds, keeping the screen shown (a software blink
  // goes on); keys typed meanwhile stay queued.
  virtual void IdleFor(int ms) {
    (void)ms;
    Idle();
  }
  virtual void Beep() = 0;

  // False when no one is at the keyboard (a subcommand's run). A prompt then hands its text to
  // Tell before it waits, and the failure handler answers for the user: the run goes on
  // without the library where it can, and ends where only a retry could help.
  virtual bool Attended() const { return true; }
  virtual void Tell(std::string_view text) { (void)text; }
};

}  // namespace kdl
