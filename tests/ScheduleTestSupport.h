// Shared pieces of the schedule tests: the keys that fill in the setup form, a console that
// lets a test look at the screen during timed pauses, and a small CURRFIL and LIBFIL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "schedule/GenerateSchedule.h"

namespace kdl::test {

using Keys = std::vector<std::string>;

struct SetupChoice {
  int weekdaySteps = 0;  // Right (positive) or Left (negative) presses from WED
  bool military = false;
  bool hardCopy = false;
  std::string start = "01";
  std::string end = "39";
};

// The keys that fill in the setup form from its opening and start the schedule.
inline Keys SetupKeys(const SetupChoice& c) {
  Keys keys;
  for (int i = 0; i < (c.weekdaySteps < 0 ? -c.weekdaySteps : c.weekdaySteps); ++i) {
    keys.push_back(c.weekdaySteps < 0 ? key::Left : key::Right);
  }
  keys.push_back(key::Down);
  if (c.military) keys.push_back(key::Right);
  keys.push_back(key::Down);
  if (c.hardCopy) keys.push_back(key::Right);
  keys.push_back(key::Down);  // the starting date
  keys.push_back(c.start.substr(0, 1));
  keys.push_back(c.start.substr(1, 1));
  keys.push_back(c.end.substr(0, 1));
  keys.push_back(c.end.substr(1, 1));
  keys.push_back(key::Return);  // on line 6
  return keys;
}

// The harness's console, with a look at the screen whenever the program idles (the timed
// pauses do, just before they clear the screen).
class WatchingConsole : public Console {
 public:
  explicit WatchingConsole(Harness& h) : h_(h) {}
  std::string WaitKey() override { return h_.console.WaitKey(); }
  std::optional<std::string> PollKey() override { return h_.console.PollKey(); }
  void Idle() override {
    if (onIdle) onIdle();
  }
  void Beep() override { h_.console.Beep(); }
  std::function<void()> onIdle;

 private:
  Harness& h_;
};

// Runs the schedule operation on the harness with the keys; returns like Harness::Run.
inline std::optional<int> RunSchedule(Harness& h, const Keys& keys) {
  for (const auto& k : keys) h.Press(k);
  h.screen.SetColor(7, 1);
  return h.Run(GenerateSchedule);
}

// The screen as it stands at each timed pause, just before the pause clears it.
struct PauseScreens {
  std::vector<std::string> screens;
};
inline std::optional<int> RunScheduleWatchingPauses(Harness& h, const Keys& keys,
                                                    PauseScreens& seen) {
  WatchingConsole console(h);
  int lastReads = -1;
  console.onIdle = [&] {
    // One picture per pause: within a pause the clock is read once between two idles, and the
    // screen does not change.
    const bool samePause = lastReads >= 0 && h.clock.reads == lastReads + 1;
    lastReads = h.clock.reads;
    if (!samePause) seen.screens.push_back(h.Screen());
  };
  Platform io{h.screen, console, h.clock, h.printer, h.disk};
  for (const auto& k : keys) h.Press(k);
  h.screen.SetColor(7, 1);
  h.returnedToMenu = false;
  try {
    GenerateSchedule(h.program, io);
  } catch (const ReturnToMenu&) {
    h.returnedToMenu = true;
  } catch (const ProgramEnd& end) {
    h.report = end.report;
    return end.status;
  }
  return std::nullopt;
}

// The CURRFIL and LIBFIL of the full schedules: channels of one and two characters, tokens
// without a channel, two titles at the same time, dates above 31, the page-break title on date
// 1 and on date 3, library data with H.MM strings at the start, the end and inside a longer
// number, a text that breaks, a day wrap, an empty library text, titles with blanks around them.
inline std::string FixtureCurrfil() {
  return Records({
      {"NEWS", " 5010700 12011900"},
      {"-", " 010600 5030000"},
      {"MOVIE", " AB011900 AB352330"},
      {"  SPORTS  ", " 031200 7031230   "},
      {"QUIET", " 390005 A390000"},
  });
}
inline std::string FixtureLibfil() {
  return Records({
      {"OTHER", "Not in this month's file 1.00"},
      {"NEWS",
       "Headlines at 0.15 and weather; Ep. 1.30 is not a time, nor is 1.75 or a.30; sports "
       "wrap-up at 0.50 with scores."},
      {" MOVIE ", "1.30 Chase, 12.45 duel, price 3.50 ends 2.00"},
      {"news", "lower case: no match"},
      {"SPORTS", "Live from the stadium, kickoff 0.05"},
      {"SPORTS", "Second entry, never shown 1.00"},
      {"QUIET", ""},
  });
}

// Lines of text ended by LF, as the printer records them.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

}  // namespace kdl::test
