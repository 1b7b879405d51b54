// The schedule setup form: its layout on opening, the pointer moves, the weekday, time and
// output choices, the date fields with their digit rules, the "00" fix and the exchange, and
// which settings stay for the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "schedule/ScheduleSetup.h"

namespace kdl::test {
namespace {

using Keys = std::vector<std::string>;

// Runs the form with the keys; the run ends when the form returns or the keys run out.
struct SetupRun {
  // The keys must be queued before the run, because the form reads them as it goes. Colour 7 on 1
  // is set first, and the tests take it as the plain text and background colour. Each run owns a
  // new schedule, while settings kept in h.program carry over when two runs share one harness.
  explicit SetupRun(Harness& h, const Keys& keys) {
    for (const auto& k : keys) h.Press(k);
    h.screen.SetColor(7, 1);
    status =
        h.Run([&](Program& p, Platform& io) { started = ScheduleSetupScreen(p, io, schedule); });
  }
  // Empty when the form returned by itself, so a test can tell leaving the form from merely
  // running out of keys.
  std::optional<int> status;  // ScriptEnded while the form still waits
  std::optional<bool> started;
  ViewingSchedule schedule;
};

constexpr int PromptRows[] = {0, 7, 11, 15, 19, 21, 24};
// The pointer as it appears in row text; PointerLine looks for the same character in a cell by its
// code, 16.
const std::string Pointer = "►";

// The line (1 to 6) whose row carries the pointer; 0 when none or more than one does.
int PointerLine(const Harness& h) {
  int found = 0;
  for (int line = 1; line <= 6; ++line) {
    if (h.At(PromptRows[line], 1).ch == 16) {
      // A second pointer gives 0 rather than the first line found, so a pointer that was not
      // erased fails every test that expects a line from 1 to 6.
      if (found != 0) return 0;
      found = line;
    }
  }
  return found;
}

// With no keys the run stops at the form's first wait, so everything checked here is the opening
// state.
TEST(ScheduleSetup, FirstOpeningShowsTheDefaults) {
  Harness h;
  h.program.activeFile = TitleFile::Current;
  SetupRun run(h, {});
  EXPECT_EQ(run.status, ScriptEnded);

  EXPECT_NE(h.Text(2).find("OPERATION:  SCHEDULE ███"), std::string::npos);
  EXPECT_EQ(h.Text(3), "│" + std::string(78, ' ') + "│");  // never a USING line
  EXPECT_EQ(h.Text(5),
            std::string(12, ' ') + "(Use up/down arrows to highlight desired line(s) below.)");
  EXPECT_EQ(h.At(5, 13).fg, 3);
  EXPECT_EQ(h.Text(7),
            Pointer + " Use left/right arrows to designate the first day of the schedule month:");
  EXPECT_EQ(h.Text(8),
            std::string(11, ' ') + "SUN      MON      TUE      WED      THU      FRI      SAT");
  EXPECT_EQ(h.Text(11), "  Use left/right arrows to toggle your preference for the schedule time:");
  // Each label has a blank on both sides that belongs to its highlight. The civilian one is 25
  // characters from column 12, so it ends at 36; seven blanks follow and the military one starts
  // at 44. Its own closing blank, column 68, is missing here because Text drops blanks at the end
  // of a row.
  EXPECT_EQ(h.Text(12), std::string(11, ' ') + " CIVILIAN (12-HOUR) TIME " + std::string(7, ' ') +
                            " MILITARY (24-HOUR) TIME");
  EXPECT_EQ(h.Text(15), "  Use left/right arrows to toggle your desired output option:");
  EXPECT_EQ(h.Text(16), std::string(18, ' ') + " SCREEN ONLY " + std::string(12, ' ') +
                            " HARD-COPY AND SCREEN");
  EXPECT_EQ(h.Text(19), "  Enter starting date (2 digits, 01 - 39): 01");
  EXPECT_EQ(h.Text(21), "  Enter ending date (2 digits, 01 - 39):   32");
  EXPECT_EQ(h.Text(24),
            "  Done: Press 'RETURN' to start schedule (printer ready?) or 'ESC' for menu.");

  // Colours: the pointer blinks yellow, the highlighted prompt is bright white, the others plain.
  EXPECT_EQ(h.At(7, 1).fg, 30);
  EXPECT_EQ(h.At(7, 3).fg, 15);
  for (int row : {11, 15, 19, 21}) EXPECT_EQ(h.At(row, 3).fg, 7) << row;
  EXPECT_EQ(h.At(24, 3).fg, 2);
  // WED chosen: a blank, the name and a blank in reverse video.
  for (int col = 38; col <= 42; ++col) {
    EXPECT_EQ(h.At(8, col).bg, 7) << col;
    EXPECT_EQ(h.At(8, col).fg, 1) << col;
  }
  // WED starts at column 39, so its highlight covers 38 to 42; the cells on either side must keep
  // the plain background.
  EXPECT_EQ(h.At(8, 37).bg, 1);
  EXPECT_EQ(h.At(8, 43).bg, 1);
  EXPECT_EQ(h.At(8, 12).bg, 1);
  // Civilian and screen only chosen.
  EXPECT_EQ(h.At(12, 12).bg, 7);
  EXPECT_EQ(h.At(12, 36).bg, 7);
  EXPECT_EQ(h.At(12, 44).bg, 1);
  EXPECT_EQ(h.At(16, 19).bg, 7);
  EXPECT_EQ(h.At(16, 31).bg, 7);
  EXPECT_EQ(h.At(16, 44).bg, 1);
  // The date fields: a blank, two digits, a blank, all in field colours.
  for (int col = 43; col <= 46; ++col) {
    EXPECT_EQ(h.At(19, col).bg, 7) << col;
    EXPECT_EQ(h.At(21, col).bg, 7) << col;
  }
  EXPECT_EQ(h.At(19, 47).bg, 1);
  for (int row = 1; row <= 25; ++row) EXPECT_NE(h.At(row, 80).bg, 0) << row;  // all on blue
  EXPECT_EQ(run.schedule.output, OutputOption::ScreenOnly);
}

TEST(ScheduleSetup, PointerMoves) {
  struct Case {
    const char* name;
    Keys keys;
    int line;
  };
  const std::vector<Case> cases = {
      {"up from line 1 wraps to line 6", {key::Up}, 6},
      {"down from line 6 wraps to line 1", {key::Up, key::Down}, 1},
      {"up from line 6 goes to line 5", {key::Up, key::Up}, 5},
      {"return on lines 1 to 3 moves down", {key::Return, key::Return, key::Return}, 4},
      {"return on the date lines moves down", {key::Down, key::Down, key::Down, key::Return}, 5},
      {"down through every line", Keys(5, key::Down), 6},
      {"up from a date line", {key::Down, key::Down, key::Down, key::Up}, 3},
      {"esc on lines 1 to 3 is ignored", {key::Esc, key::Down, key::Esc, key::Down, key::Esc}, 3},
      {"characters and other keys on lines 1 to 3 are ignored", {"x", "5", key::Home, key::F1}, 1},
      {"left and right on line 6 are ignored", {key::Up, key::Left, key::Right, "7"}, 6},
  };
  for (const auto& c : cases) {
    Harness h;
    SetupRun run(h, c.keys);
    EXPECT_EQ(run.status, ScriptEnded) << c.name;
    EXPECT_EQ(PointerLine(h), c.line) << c.name;
    // Ignored keys are silent here, whereas the date lines beep at a key they refuse.
    EXPECT_EQ(h.beeps(), 0) << c.name;
    // The line left behind has two blanks and its plain colour again.
    for (int line = 1; line <= 6; ++line) {
      if (line == c.line) continue;
      EXPECT_EQ(h.Row(PromptRows[line]).substr(0, 2), "  ") << c.name << " line " << line;
      EXPECT_EQ(h.At(PromptRows[line], 3).fg, line == 6 ? 2 : 7) << c.name << " line " << line;
    }
    EXPECT_EQ(h.At(PromptRows[c.line], 3).fg, 15) << c.name;
    // 30 is yellow, 14, plus 16 for blinking.
    EXPECT_EQ(h.At(PromptRows[c.line], 1).fg, 30) << c.name;
  }
}

TEST(ScheduleSetup, WeekdayChoiceWrapsAndStaysAtOnce) {
  struct Case {
    Keys keys;
    int weekday;
  };
  // Every case starts in a new harness at WED, weekday 4. Four Lefts therefore go 4, 3, 2, 1 and
  // then wrap to 7.
  const std::vector<Case> cases = {
      {{key::Left}, 3},
      {{key::Right}, 5},
      {Keys(3, key::Left), 1},                                // SUN
      {Keys(4, key::Left), 7},                                // SUN wraps to SAT
      {{key::Right, key::Right, key::Right}, 7},              // SAT
      {{key::Right, key::Right, key::Right, key::Right}, 1},  // SAT wraps to SUN
  };
  for (const auto& c : cases) {
    Harness h;
    SetupRun run(h, c.keys);
    // The form is still waiting when this is read, so the choice must be stored on the key press
    // and not on leaving the form.
    EXPECT_EQ(h.program.firstWeekday, c.weekday);
    // The names stand nine columns apart from column 12: weekday 4 gives 12 + 27 = 39.
    const int col = 12 + 9 * (c.weekday - 1);
    for (int day = 1; day <= 7; ++day) {
      const int name = 12 + 9 * (day - 1);
      EXPECT_EQ(h.At(8, name).bg, day == c.weekday ? 7 : 1) << c.weekday << " " << day;
      // Two columns before a name lies outside its own highlight and outside the one before it,
      // which ends six columns before, so this cell is plain for every choice.
      EXPECT_EQ(h.At(8, name - 2).bg, 1) << day;
    }
    EXPECT_EQ(h.At(8, col - 1).bg, 7);
    EXPECT_EQ(h.At(8, col + 3).bg, 7);
    // Moving the choice changes only colours; the row's text must stay as it was on opening.
    EXPECT_EQ(h.Text(8),
              std::string(11, ' ') + "SUN      MON      TUE      WED      THU      FRI      SAT");
  }
}

TEST(ScheduleSetup, TimeAndOutputToggle) {
  {
    Harness h;
    SetupRun run(h, {key::Down, key::Left});
    EXPECT_EQ(h.program.timeMode, TimeMilitary);
    // Once the choice is redrawn, the civilian label is expected with its bracket closed after
    // TIME, unlike the opening row. Both forms are 25 characters wide, so the military label still
    // starts at column 44.
    EXPECT_EQ(h.Text(12), std::string(11, ' ') + " CIVILIAN (12-HOUR TIME) " + std::string(7, ' ') +
                              " MILITARY (24-HOUR) TIME");
    EXPECT_EQ(h.At(12, 12).bg, 1);
    EXPECT_EQ(h.At(12, 44).bg, 7);
    EXPECT_EQ(h.At(12, 68).bg, 7);
  }
  {
    Harness h;
    // Three presses go to military, back to civilian and to military again. With the single Left
    // above, this shows that neither arrow is tied to one of the two values.
    SetupRun run(h, {key::Down, key::Right, key::Left, key::Right});
    EXPECT_EQ(h.program.timeMode, TimeMilitary);  // both arrows toggle
  }
  {
    Harness h;
    SetupRun run(h, {key::Down, key::Down, key::Right});
    EXPECT_EQ(h.At(16, 19).bg, 1);
    EXPECT_EQ(h.At(16, 44).bg, 7);
    EXPECT_EQ(h.At(16, 65).bg, 7);
    EXPECT_EQ(run.schedule.output, OutputOption::HardCopyAndScreen);
    EXPECT_EQ(h.program.timeMode, TimeCivilian);
  }
  {
    Harness h;
    SetupRun run(h, {key::Down, key::Down, key::Left, key::Left});
    EXPECT_EQ(run.schedule.output, OutputOption::ScreenOnly);
    EXPECT_EQ(h.At(16, 19).bg, 7);
  }
}

TEST(ScheduleSetup, EnteringADateLineMakesItsFirstDigitBlink) {
  Harness h;
  SetupRun run(h, {key::Down, key::Down, key::Down});
  EXPECT_EQ(PointerLine(h), 4);
  // Adding 16 to the field's text colour makes the digit blink, which marks the digit that the
  // next key will replace.
  EXPECT_EQ(h.At(19, 44).fg, 1 + 16);
  EXPECT_EQ(h.At(19, 44).bg, 7);
  EXPECT_EQ(h.At(19, 45).fg, 1);
  // Right: the second digit blinks, the first no longer.
  Harness h2;
  SetupRun run2(h2, {key::Down, key::Down, key::Down, key::Right});
  EXPECT_EQ(h2.At(19, 44).fg, 1);
  EXPECT_EQ(h2.At(19, 45).fg, 17);
  // Left goes back; Left on the first digit does nothing.
  Harness h3;
  // The second Left has no digit to go back to; it must neither leave the line nor beep.
  SetupRun run3(h3, {key::Down, key::Down, key::Down, key::Right, key::Left, key::Left});
  EXPECT_EQ(h3.At(19, 44).fg, 17);
  EXPECT_EQ(h3.At(19, 45).fg, 1);
  EXPECT_EQ(PointerLine(h3), 4);
  EXPECT_EQ(h3.beeps(), 0);
}

// Keys to reach the starting date line, then the given ones.
Keys OnStartDate(const Keys& more) {
  Keys keys = {key::Down, key::Down, key::Down};
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}
Keys OnEndDate(const Keys& more) {
  Keys keys = {key::Up, key::Up};
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST(ScheduleSetup, DateFields) {
  struct Case {
    const char* name;
    std::string start, end;  // the strings when the form opens
    Keys keys;
    std::string wantStart, wantEnd;
    int beeps;
    int line;  // where the pointer ends
  };
  // The "00" fix and the exchange come when a field is finished, by its second digit, Right on
  // that digit, Up or Down. In the beep case 4 and 9 are refused as first digits, 3 and 9 then
  // make 39, and as 39 is above 32 the dates end as 32 and 39.
  const std::vector<Case> cases = {
      {"two digits then the next line", "01", "32", OnStartDate({"1", "5"}), "15", "32", 0, 5},
      {"00 becomes 01", "10", "32", OnStartDate({"0", "0"}), "01", "32", 0, 5},
      {"first digit 4 to 9 beeps", "01", "32", OnStartDate({"4", "9", "3", "9"}), "32", "39", 2, 5},
      {"39 is the largest date", "01", "32", OnEndDate({"3", "9"}), "01", "39", 0, 6},
      {"second digit any digit", "01", "32", OnEndDate({"2", "9"}), "01", "29", 0, 6},
      {"letters and Esc beep", "01", "32", OnStartDate({"a", key::Esc, key::Backspace, " "}), "01",
       "32", 4, 4},
      {"other extended keys beep", "01", "32", OnStartDate({key::Home, key::Del, key::F1}), "01",
       "32", 3, 4},
      {"a larger start is exchanged", "15", "32", OnStartDate({"3", "5"}), "32", "35", 0, 5},
      {"an end below the start is exchanged", "15", "32", OnEndDate({"0", "5"}), "05", "15", 0, 6},
      {"first digit then Up finishes", "10", "32", OnStartDate({"0", key::Up}), "01", "32", 0, 3},
      {"first digit then Down finishes", "15", "32", OnStartDate({"3", key::Down}), "32", "35", 0,
       5},
      {"Right on the second digit finishes", "15", "32", OnStartDate({key::Right, key::Right}),
       "15", "32", 0, 5},
      {"Left to correct the first digit", "15", "32", OnStartDate({"2", key::Left, "1", "8"}), "18",
       "32", 0, 5},
      {"a 00 left standing is fixed on the way down", "00", "32", OnStartDate({key::Down}), "01",
       "32", 0, 5},
  };
  for (const auto& c : cases) {
    Harness h;
    // The program holds each date as text and as a number, so both are set here to start the form
    // from a consistent pair.
    h.program.scheduleStartText = c.start;
    h.program.scheduleStart = std::stoi(c.start);
    h.program.scheduleEndText = c.end;
    h.program.scheduleEnd = std::stoi(c.end);
    SetupRun run(h, c.keys);
    EXPECT_EQ(run.status, ScriptEnded) << c.name;
    EXPECT_EQ(h.program.scheduleStartText, c.wantStart) << c.name;
    EXPECT_EQ(h.program.scheduleEndText, c.wantEnd) << c.name;
    // The number must follow the text through every fix and exchange; std::stoi reads in base ten,
    // so "05" is 5.
    EXPECT_EQ(h.program.scheduleStart, std::stoi(c.wantStart)) << c.name;
    EXPECT_EQ(h.program.scheduleEnd, std::stoi(c.wantEnd)) << c.name;
    EXPECT_EQ(h.beeps(), c.beeps) << c.name;
    EXPECT_EQ(PointerLine(h), c.line) << c.name;
    // Offset 42 is column 43, the field's leading blank. RowText is used because the blank after
    // the digits has to be compared too.
    EXPECT_EQ(h.screen.RowText(19).substr(42, 4), " " + c.wantStart + " ") << c.name;
    EXPECT_EQ(h.screen.RowText(21).substr(42, 4), " " + c.wantEnd + " ") << c.name;
  }
}

TEST(ScheduleSetup, AFirstDigitTakesEffectAtOnce) {
  Harness h;
  SetupRun run(h, OnStartDate({"2"}));
  // The 2 replaces only the first digit of the default "01", giving "21", and both forms of the
  // date change before a second digit is typed.
  EXPECT_EQ(h.program.scheduleStartText, "21");
  EXPECT_EQ(h.program.scheduleStart, 21);
  EXPECT_EQ(h.At(19, 44).ch, '2');
  EXPECT_EQ(h.At(19, 44).fg, 1);
  EXPECT_EQ(h.At(19, 45).fg, 17);
}

TEST(ScheduleSetup, EscOnTheLastLineKeepsTheSettingsButNotTheOutput) {
  Harness h;
  // SUN, military, hard copy, dates 05 to 20, then Esc on line 6.
  SetupRun first(h, {key::Left, key::Left, key::Left, key::Down, key::Right, key::Down, key::Right,
                     key::Down, "0", "5", "2", "0", key::Esc});
  EXPECT_EQ(first.status, std::nullopt);
  EXPECT_EQ(first.started, false);
  EXPECT_EQ(h.beeps(), 0);
  EXPECT_EQ(h.program.firstWeekday, 1);
  EXPECT_EQ(h.program.timeMode, TimeMilitary);
  EXPECT_EQ(h.program.scheduleStart, 5);
  EXPECT_EQ(h.program.scheduleEnd, 20);

  // The second run uses the same harness and therefore the same program settings, but a new
  // schedule; with no keys it shows what the form restores on opening.
  SetupRun again(h, {});
  EXPECT_EQ(h.At(8, 12).bg, 7);  // SUN
  EXPECT_EQ(h.At(8, 39).bg, 1);
  EXPECT_EQ(h.At(12, 44).bg, 7);  // military
  EXPECT_EQ(h.At(16, 19).bg, 7);  // screen only again
  EXPECT_EQ(h.At(16, 44).bg, 1);
  EXPECT_EQ(again.schedule.output, OutputOption::ScreenOnly);
  EXPECT_EQ(h.Text(19), "  Enter starting date (2 digits, 01 - 39): 05");
  EXPECT_EQ(h.Text(21), "  Enter ending date (2 digits, 01 - 39):   20");
  EXPECT_EQ(PointerLine(h), 1);
}

TEST(ScheduleSetup, ReturnOnTheLastLineStartsWithAClearScreen) {
  Harness h;
  SetupRun run(h, {key::Down, key::Down, key::Right, key::Up, key::Up, key::Up, key::Return});
  EXPECT_EQ(run.status, std::nullopt);
  EXPECT_EQ(run.started, true);
  EXPECT_EQ(run.schedule.output, OutputOption::HardCopyAndScreen);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.Text(row), "") << row;
  // The cleared screen must keep the form's background colour.
  EXPECT_EQ(h.At(10, 10).bg, 1);
  // The cursor must be back at the top left, where the next output begins.
  EXPECT_EQ(h.screen.Row(), 1);
  EXPECT_EQ(h.screen.Col(), 1);
}

TEST(ScheduleSetup, OpeningEmptiesTheChannelTable) {
  Harness h;
  // This test makes its own schedule instead of using SetupRun, because the schedule must already
  // hold data when the form opens.
  ViewingSchedule schedule;
  schedule.channels.entries[0] = ChannelEntry{"5", 1, 2, 3, true};
  schedule.channels.overflow = true;
  schedule.output = OutputOption::HardCopyAndScreen;
  h.Press(key::Up).Press(key::Return);
  h.Run([&](Program& p, Platform& io) { ScheduleSetupScreen(p, io, schedule); });
  EXPECT_FALSE(schedule.channels.HoldsAny());
  EXPECT_FALSE(schedule.channels.overflow);
  // The count was 2 before the run, so this shows that the entry's numbers are reset as well as
  // its channel.
  EXPECT_EQ(schedule.channels.entries[0].showingsInFile, 0);
  EXPECT_EQ(schedule.output, OutputOption::ScreenOnly);
}

}  // namespace
}  // namespace kdl::test
