// The schedule output: civilian and military times, the showing lines and headings, the screen
// layout of the header, the screen pauses with their limits, the page-break title on the
// screen, and ranges without showings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "schedule/ScheduleOutput.h"

namespace kdl::test {
namespace {

// Checks schedule text against exact strings, first by calling the formatting functions alone,
// then by running whole schedules from small CURRFIL and LIBFIL contents with scripted keys.
// ScreenRun does a complete run inside its constructor: it writes both files, plays the setup keys
// and then the test's own, and keeps a copy of the screen at each wait after setup. Its At method
// then reads single rows from those copies, so a test can look at a screen that later output has
// replaced. Tests that need colours or the final screen use a plain Harness with their own onWait
// hook, set before the schedule runs.
TEST(CivilianTime, NoonMidnightAndTheRest) {
  struct Case {
    int hhmm;
    int hour, minute;
    std::string suffix;
  };
  // The suffix is two characters wide in every case, so exact midnight and noon give "m " and "n "
  // with a blank. One minute later the ordinary suffixes apply: 1200 is 12:00 "n ", but 1201 is
  // 12:01 "pm". Hour 0 and hour 12 both show as 12.
  const std::vector<Case> cases = {
      {0, 12, 0, "m "},     {30, 12, 30, "am"},   {59, 12, 59, "am"},  {100, 1, 0, "am"},
      {905, 9, 5, "am"},    {1159, 11, 59, "am"}, {1200, 12, 0, "n "}, {1201, 12, 1, "pm"},
      {1230, 12, 30, "pm"}, {1259, 12, 59, "pm"}, {1300, 1, 0, "pm"},  {2359, 11, 59, "pm"},
  };
  for (const auto& c : cases) {
    const CivilianClock clock = CivilianTime(c.hhmm);
    EXPECT_EQ(clock.hour, c.hour) << c.hhmm;
    EXPECT_EQ(clock.minute, c.minute) << c.hhmm;
    EXPECT_EQ(clock.suffix, c.suffix) << c.hhmm;
  }
}

TEST(ShowingLine, BothTimeForms) {
  struct Case {
    std::string token;
    int mode;
    std::string line;
  };
  // The last six characters of a token are a two-digit date and a four-digit time, and what stands
  // before them is the channel. "5010905" is channel 5, date 01, time 0905; "010000" has no
  // channel, and its field stays blank.
  const std::vector<Case> cases = {
      {"010000", TimeCivilian, "12:00m       TITLE"},
      {"5010905", TimeCivilian, " 9:05am   5  TITLE"},
      {"12011200", TimeCivilian, "12:00n   12  TITLE"},
      {"AB011201", TimeCivilian, "12:01pm  AB  TITLE"},
      {"012359", TimeCivilian, "11:59pm      TITLE"},
      {"010000", TimeMilitary, " 0000      TITLE"},
      {"5010905", TimeMilitary, " 0905   5  TITLE"},
      {"AB012359", TimeMilitary, " 2359  AB  TITLE"},
  };
  for (const auto& c : cases) {
    const std::string line = ShowingLine(c.token, "TITLE", c.mode);
    EXPECT_EQ(line, c.line) << c.token;
    // The title must start at the same offset whatever the channel's width, so that titles line up
    // under the column headings: after 13 characters in civilian form, after 11 in military form.
    EXPECT_EQ(line.find("TITLE"), c.mode == TimeCivilian ? 13u : 11u) << c.token;
  }
  // The title is written in full.
  EXPECT_EQ(ShowingLine("010800", std::string(100, 'x'), TimeMilitary).size(), 111u);
  // A channel is set to the right in a field of three, and no channel gives three blanks, which
  // keeps the title's offset fixed.
  EXPECT_EQ(ChannelField(""), "   ");
  EXPECT_EQ(ChannelField("5"), "  5");
  EXPECT_EQ(ChannelField("12"), " 12");
  // The date is not padded, so a two-digit date moves the weekday one column to the right.
  EXPECT_EQ(PrinterDayHeading(5, "SUNDAY"), "              -- 5   SUNDAY --");
  EXPECT_EQ(PrinterDayHeading(35, "TUESDAY"), "              -- 35   TUESDAY --");
}

// A screen-only schedule of the files, looked at when it first waits after the setup form.
struct ScreenRun : Harness {
  // The run is over when the constructor returns. The hook holds this object's address, so a
  // ScreenRun has to stay where it was built while its console is in use.
  ScreenRun(const std::string& currfil, const std::string& libfil, const SetupChoice& choice,
            const Keys& after) {
    WriteFile("CURRFIL", currfil);
    WriteFile("LIBFIL", libfil);
    Keys keys = SetupKeys(choice);
    // The hook is told how many keys have been taken. Once that equals the number of setup keys,
    // the form is finished and the next wait belongs to the schedule.
    const int firstWait = static_cast<int>(keys.size());
    keys.insert(keys.end(), after.begin(), after.end());
    // This has to be set before RunSchedule, which makes all the waits. The screen is copied while
    // the program waits, so the copy still shows the prompt being answered.
    console.onWait = [this, firstWait](int taken) {
      if (taken >= firstWait) waits.push_back(Screen());
    };
    status = RunSchedule(*this, keys);
  }
  // Row `row` of the screen at wait number `n` after the setup form.
  std::string At(size_t n, int row) const {
    // A wait that never happened makes at() throw, which fails the test instead of reading outside
    // the vector.
    const std::string& screenText = waits.at(n);
    size_t from = 0;
    for (int r = 1; r < row; ++r) from = screenText.find('\n', from) + 1;
    // The last row has no line end after it; substr then takes everything up to the end of the
    // text.
    return screenText.substr(from, screenText.find('\n', from) - from);
  }
  std::vector<std::string> waits;
  std::optional<int> status;
};

TEST(ScheduleScreen, HeaderDayHeadingAndShowingLines) {
  for (bool military : {false, true}) {
    // Channel 5 on the showing brings the channel summary, so two keys are needed: one at the end
    // message and one at the closing prompt.
    ScreenRun h(Records({{"T", " 5010800"}}), "", {.military = military, .end = "01"},
                {key::Space, key::Space});
    ASSERT_EQ(h.waits.size(), 2u);
    // Composing leaves three blank lines, the header three more, then the title line, whose
    // line end after 80 characters skips a row, and two blank lines.
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(h.At(0, row), "") << row;
    // 27 blanks, 27 characters of title, 16 blanks and a date of 10 make exactly 80, the full
    // width of a row.
    EXPECT_EQ(h.At(0, 7), std::string(27, ' ') + "TELEMINDER VIEWING SCHEDULE" +
                              std::string(16, ' ') + "12-22-2026");
    for (int row = 8; row <= 10; ++row) EXPECT_EQ(h.At(0, row), "") << row;
    EXPECT_EQ(h.At(0, 11), military ? " TIME  CH   TITLE" : "  TIME   CH   TITLE");
    // The dashes over the titles begin at offset 13 or 11, the same offsets at which ShowingLine
    // puts the title.
    EXPECT_EQ(h.At(0, 12), military ? "-----  --  ------------" : "-------  --  ------------");
    EXPECT_EQ(h.At(0, 13), "");
    EXPECT_EQ(h.At(0, 14), "");
    EXPECT_EQ(h.At(0, 15), std::string(13, ' ') + "1   WEDNESDAY");
    EXPECT_EQ(h.At(0, 16), military ? " 0800   5  T" : " 8:00am   5  T");
    EXPECT_EQ(h.At(0, 17), "");
    EXPECT_EQ(h.At(0, 18),
              std::string(13, ' ') + "Schedule completed.  Press any key for Channel Summaries.");
  }
  Harness colours;
  colours.WriteFile("CURRFIL", Records({{"T", " 5010800"}}));
  colours.WriteFile("LIBFIL", "");
  const int setup = static_cast<int>(SetupKeys({.end = "01"}).size());
  std::vector<int> fg;
  colours.console.onWait = [&](int taken) {
    // Colours are not part of the text that Screen returns, so they are read cell by cell at the
    // first wait after setup, before later output changes them.
    if (taken == setup) {
      fg = {colours.At(7, 28).fg,  colours.At(11, 3).fg, colours.At(12, 1).fg,
            colours.At(15, 14).fg, colours.At(16, 2).fg, colours.At(18, 14).fg};
    }
  };
  // No keys follow the setup keys, because everything checked here has been recorded by the first
  // wait.
  RunSchedule(colours, SetupKeys({.end = "01"}));
  // Only the showing line is in colour 7; the title, headings, dashes, date and end message are in
  // 15.
  EXPECT_EQ(fg, (std::vector<int>{15, 15, 15, 15, 7, 15}));
}

// Gives one token on each full hour, each with a blank before it: hours 1 to 2 give " 010100
// 010200". The prefix holds the date, with a channel before it if wanted, so "501" means channel 5
// on date 01.
std::string HourlyTokens(int from, int to, const std::string& prefix = "01") {
  std::string data;
  for (int h = from; h <= to; ++h)
    data += " " + prefix + (h < 10 ? "0" : "") + std::to_string(h) + "00";
  return data;
}

const std::string PausePrompt = "Press any key to continue or 'ESC' to return to menu.";

TEST(ScheduleScreen, PausesAfterAScreenful) {
  struct Case {
    const char* name;
    std::string currfil, libfil;
    bool military;
    std::string row22, row23;  // the lines above the pause prompt on row 24
  };
  // The count stands at 8 before the first showing. In civilian form 14 showings bring it to 22,
  // past 21; in military form 13 bring it to 21, past 20. A library line counts as well, so 7
  // showings with one such line each also reach 22. Had the five "-" showings counted, that case
  // would pause after 9:00am.
  const std::vector<Case> cases = {
      {"civilian: more than 21 lines before a showing", Records({{"T", HourlyTokens(1, 20)}}), "",
       false, " 1:00pm      T", " 2:00pm      T"},
      {"military: more than 20 lines before a showing", Records({{"T", HourlyTokens(1, 20)}}), "",
       true, " 1200      T", " 1300      T"},
      {"more than 20 before a day heading", Records({{"T", HourlyTokens(1, 13) + " 020800"}}), "",
       false, "12:00n       T", " 1:00pm      T"},
      {"page-break showings count nothing",
       Records({{"-", " 010030 010130 010230 010330 010430"}, {"T", HourlyTokens(1, 20)}}), "",
       false, " 1:00pm      T", " 2:00pm      T"},
      {"library lines count", Records({{"T", HourlyTokens(1, 8)}}), Records({{"T", "about T"}}),
       false, " 7:00am      T", std::string(14, ' ') + "about T"},
  };
  for (const auto& c : cases) {
    // These tokens name no channel, so there is no summary: one key answers the pause and the
    // other the closing prompt.
    ScreenRun h(c.currfil, c.libfil, {.military = c.military}, {key::Space, key::Space});
    EXPECT_EQ(h.status, std::nullopt) << c.name;
    ASSERT_GE(h.waits.size(), 2u) << c.name;
    EXPECT_EQ(h.At(0, 24), PausePrompt) << c.name;
    EXPECT_EQ(h.At(0, 23), c.row23) << c.name;
    EXPECT_EQ(h.At(0, 22), c.row22) << c.name;
    // After the key the prompt is gone and the schedule goes on.
    EXPECT_EQ(h.waits.back().find("Press any key to continue"), std::string::npos) << c.name;
    EXPECT_EQ(h.console.Pending(), 0u) << c.name;
  }
}

TEST(ScheduleScreen, ThePausePromptRowIsWrittenOver) {
  // After the pause of a civilian schedule the 15th showing takes the prompt's row.
  Harness h;
  h.WriteFile("CURRFIL", Records({{"T", HourlyTokens(1, 15)}}));
  h.WriteFile("LIBFIL", "");
  const int setup = static_cast<int>(SetupKeys({}).size());
  int fg = 0;
  h.console.onWait = [&](int taken) {
    // The prompt's colour can only be read now, since the next showing is written on the same row.
    if (taken == setup) fg = h.At(24, 1).fg;
  };
  Keys keys = SetupKeys({});
  keys.push_back(key::Space);
  keys.push_back(key::Space);
  RunSchedule(h, keys);
  EXPECT_EQ(fg, 15);
  // The 15th line, then the blank line and "Schedule completed." and the closing prompt.
  EXPECT_EQ(h.Text(24), std::string(24, ' ') + " Press any key to return to menu.");
  EXPECT_EQ(h.Text(22), std::string(13, ' ') + "Schedule completed.");
  EXPECT_EQ(h.Text(21), "");
  // 3:00pm directly under 2:00pm shows that the prompt left no gap. Both lines stood lower at the
  // pause and were scrolled up by the closing lines.
  EXPECT_EQ(h.Text(20), " 3:00pm      T");
  EXPECT_EQ(h.Text(19), " 2:00pm      T");
}

TEST(ScheduleScreen, EscAtAPauseEndsTheSchedule) {
  // The tokens carry channel 5 so that a summary would follow if Esc did not end the schedule. The
  // Space must stay untaken.
  ScreenRun h(Records({{"T", HourlyTokens(1, 20, "501")}}), "", {}, {key::Esc, key::Space});
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(h.waits.size(), 1u);  // no channel summary, no closing prompt
  EXPECT_EQ(h.console.Pending(), 1u);
}

TEST(ScheduleScreen, HardCopyMakesNoPauses) {
  Harness h;
  // Twenty showings on each of two dates are more than a screenful, so a screen-only run would
  // pause here.
  h.WriteFile("CURRFIL", Records({{"T", HourlyTokens(1, 20)}, {"U", HourlyTokens(1, 20, "02")}}));
  h.WriteFile("LIBFIL", "");
  Keys keys = SetupKeys({.hardCopy = true});
  keys.push_back(key::Space);
  EXPECT_EQ(RunSchedule(h, keys), std::nullopt);
  EXPECT_EQ(h.console.Pending(), 0u);
  EXPECT_EQ(h.Screen().find("Press any key to continue"), std::string::npos);
  // Six header lines, the first date heading, its 20 showings, a blank line with the second
  // heading, and 20 more showings.
  EXPECT_EQ(LinesOf(h.printer.output).size(), 6u + 1u + 20u + 2u + 20u);
}

TEST(ScheduleScreen, APageBreakTitleShowsNothingOnTheScreen) {
  ScreenRun h(Records({{"-", " 010700 030700"}, {"T", " 010800 030800"}}), "", {.end = "03"},
              {key::Space});
  ASSERT_EQ(h.waits.size(), 1u);  // no channels: the closing prompt only
  EXPECT_EQ(h.At(0, 15), std::string(13, ' ') + "1   WEDNESDAY");
  EXPECT_EQ(h.At(0, 16), " 8:00am      T");
  EXPECT_EQ(h.At(0, 17), "");
  EXPECT_EQ(h.At(0, 18), "");
  // Two blank lines part the dates. Date 2 gets no heading, because it has no showings.
  EXPECT_EQ(h.At(0, 19), std::string(13, ' ') + "3   FRIDAY");
  EXPECT_EQ(h.At(0, 20), " 8:00am      T");
  EXPECT_EQ(h.At(0, 21), "");
  EXPECT_EQ(h.At(0, 22), std::string(13, ' ') + "Schedule completed.");
  EXPECT_EQ(h.At(0, 23), "");
  EXPECT_EQ(h.At(0, 24), std::string(24, ' ') + " Press any key to return to menu.");
  EXPECT_EQ(h.printer.output, "");
}

TEST(ScheduleScreen, ARangeWithoutShowings) {
  // Screen only, with channels in the file: only the end message, and its wait.
  ScreenRun withChannels(FixtureCurrfil(), FixtureLibfil(), {.start = "02", .end = "02"},
                         {key::Space, key::Space});
  ASSERT_EQ(withChannels.waits.size(), 2u);
  // Without showings the header is left out too, so only the blank lines from composing stand
  // above the message.
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(withChannels.At(0, row), "") << row;
  EXPECT_EQ(withChannels.At(0, 5),
            std::string(13, ' ') + "Schedule completed.  Press any key for Channel Summaries.");
  // Screen only, no channels: the closing prompt after one blank line.
  ScreenRun noChannels(Records({{"T", " 010800"}}), "", {.start = "02", .end = "02"}, {key::Space});
  ASSERT_EQ(noChannels.waits.size(), 1u);
  EXPECT_EQ(noChannels.At(0, 5), std::string(13, ' ') + "Schedule completed.");
  EXPECT_EQ(noChannels.At(0, 6), "");
  EXPECT_EQ(noChannels.At(0, 7), std::string(24, ' ') + " Press any key to return to menu.");
  // Hard copy: no header, straight to the summary on a new page.
  ScreenRun printed(FixtureCurrfil(), FixtureLibfil(),
                    {.hardCopy = true, .start = "02", .end = "02"}, {key::Space});
  const auto lines = LinesOf(printed.printer.output);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "\f");
  EXPECT_EQ(lines[1], std::string(31, ' ') + "CHANNEL SUMMARIES");
  // The summary counts showings outside the chosen range: date 2 has none, yet channel AB still
  // has its figures.
  EXPECT_EQ(lines[9], std::string(11, ' ') + "AB" + std::string(15, ' ') + "1" +
                          std::string(15, ' ') + "2" + std::string(15, ' ') + "0");
  // The only wait is the closing prompt; the printed summary does not ask for a key first.
  EXPECT_EQ(printed.waits.size(), 1u);
}

}  // namespace
}  // namespace kdl::test
