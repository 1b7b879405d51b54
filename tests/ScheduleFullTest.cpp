// Whole viewing schedules, from the setup form to the closing prompt: the printed schedule in
// each time form against a printer file worked out by hand, the start on a later date, the
// schedule from the menu, and what the files look like afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "app/MenuBar.h"

namespace kdl::test {
namespace {

std::string Expected(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / "schedule" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ExpectSameLines(const std::string& actual, const std::string& expected) {
  const auto got = LinesOf(actual);
  const auto want = LinesOf(expected);
  for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<extra>")
        << "printer line " << i + 1;
  }
}

struct FullRun : Harness {
  explicit FullRun(const SetupChoice& choice, const Keys& after = {key::Space}) {
    WriteFile("CURRFIL", FixtureCurrfil());
    WriteFile("LIBFIL", FixtureLibfil());
    Keys keys = SetupKeys(choice);
    keys.insert(keys.end(), after.begin(), after.end());
    status = RunSchedule(*this, keys);
  }
  std::optional<int> status;
};

TEST(ScheduleFull, CivilianHardCopyMatchesThePrinterFile) {
  FullRun h({.hardCopy = true});
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_EQ(h.console.Pending(), 0u);
  ExpectSameLines(h.printer.output, Expected("civilian.prn"));
  EXPECT_EQ(h.beeps(), 1);  // the printed schedule ends with a beep
}

TEST(ScheduleFull, MilitaryHardCopyMatchesThePrinterFile) {
  FullRun h({.weekdaySteps = -3, .military = true, .hardCopy = true});
  EXPECT_EQ(h.status, std::nullopt);
  ExpectSameLines(h.printer.output, Expected("military.prn"));
  EXPECT_EQ(h.program.timeMode, TimeMilitary);
  EXPECT_EQ(h.program.firstWeekday, 1);
}

TEST(ScheduleFull, StartingOnALaterDate) {
  // Dates 03 to 35, MON first: the first printed date heading has a blank line before it, the
  // page-break title prints a new page, and channels shown only outside the range have no scenes.
  FullRun h({.weekdaySteps = -2, .military = true, .hardCopy = true, .start = "03", .end = "35"});
  const std::string title =
      std::string(27, ' ') + "TELEMINDER VIEWING SCHEDULE" + std::string(16, ' ') + "12-22-2026";
  auto row = [](const std::string& id, const char* a, const char* b, const char* c) {
    return std::string(11, ' ') + id + std::string(15, ' ') + a + std::string(15, ' ') + b +
           std::string(15, ' ') + c;
  };
  const std::vector<std::string> want = {
      title,
      "",
      "",
      " TIME  CH   TITLE",
      "-----  --  ------------",
      "",
      "",
      "              -- 3   WEDNESDAY --",
      "\f",
      "              -- 3   WEDNESDAY --",
      " 1200      SPORTS",
      std::string(12, ' ') + "Live from the stadium, kickoff 1205 ",
      " 1230   7  SPORTS",
      std::string(12, ' ') + "Live from the stadium, kickoff 1235 ",
      "",
      "              -- 35   SUNDAY --",
      " 2330  AB  MOVIE",
      std::string(12, ' ') + "0100 Chase, 10215 duel, price 0320 ends 0130 ",
      "\f",
      std::string(31, ' ') + "CHANNEL SUMMARIES",
      "",
      std::string(ChannelSummaryHeading1),
      std::string(ChannelSummaryHeading2),
      row(" 5", "2", "2", "0"),
      row(" 7", "1", "1", "1"),
      row(" A", "1", "1", "0"),
      row("12", "1", "1", "0"),
      row("AB", "1", "2", "4"),
  };
  EXPECT_EQ(LinesOf(h.printer.output), want);
}

TEST(ScheduleFull, ScreenOnlyPrintsNothingAndEndsWithTheSummaryOnTheScreen) {
  // Screen only: a key at the pause before date 35 (23 lines counted), one after "Schedule
  // completed." and one at the closing prompt (Esc works like any other key there).
  FullRun h({}, {key::Space, key::Space, key::Esc});
  EXPECT_EQ(h.console.Pending(), 0u);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_EQ(h.printer.output, "");
  EXPECT_EQ(h.printer.opens, 0);
  EXPECT_EQ(h.beeps(), 0);
  // The end of the summary and the closing prompt stand at the bottom of the screen.
  EXPECT_EQ(h.Text(24), std::string(24, ' ') + " Press any key to return to menu.");
  EXPECT_EQ(h.Text(23), "");
  EXPECT_EQ(h.Text(22), "");
  EXPECT_EQ(h.Text(21), std::string(11, ' ') + "AB" + std::string(15, ' ') + "1" +
                            std::string(15, ' ') + "2" + std::string(15, ' ') + "8");
  EXPECT_EQ(h.Text(17), std::string(11, ' ') + " 5" + std::string(15, ' ') + "2" +
                            std::string(15, ' ') + "2" + std::string(15, ' ') + "2");
  EXPECT_EQ(h.Text(16), std::string(ChannelSummaryHeading2));
  EXPECT_EQ(h.Text(15), std::string(ChannelSummaryHeading1));
  EXPECT_EQ(h.Text(14), "");
  EXPECT_EQ(h.Text(13), std::string(31, ' ') + "CHANNEL SUMMARIES");
  EXPECT_EQ(h.At(13, 32).fg, 15);
  EXPECT_EQ(h.At(17, 13).fg, 7);
  EXPECT_EQ(h.At(24, 26).fg, 15);
  for (int row = 9; row <= 12; ++row) EXPECT_EQ(h.Text(row), "") << row;
  // The end message's row was blanked from column 13 after its key.
  EXPECT_EQ(h.Text(8), "");
}

TEST(ScheduleFull, EndMessageWaitsForChannelSummaries) {
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil());
  std::vector<std::string> rows;
  int row = 0;
  h.console.onWait = [&](int taken) {
    // Waits: the setup form's keys, then the end message, then the closing prompt.
    if (taken == static_cast<int>(SetupKeys({.end = "01"}).size())) {
      row = h.screen.Row();
      rows = {h.Text(row - 1), h.Text(row)};
      EXPECT_EQ(h.At(row, 14).fg, 15);
    }
  };
  Keys keys = SetupKeys({.end = "01"});  // date 1 alone: no pause
  keys.push_back(key::Space);
  keys.push_back(key::Space);
  EXPECT_EQ(RunSchedule(h, keys), std::nullopt);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1],
            std::string(13, ' ') + "Schedule completed.  Press any key for Channel Summaries.");
}

TEST(ScheduleFull, FromTheMenuAndBackWithTheActiveFileUnchanged) {
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil());
  const std::string currfil = h.ReadFile("CURRFIL");
  const std::string libfil = h.ReadFile("LIBFIL");
  // Choose LIBFIL, back to SETUP, down to "Generate TV schedule", a printed schedule, a key at
  // the closing prompt: the menu is back.
  h.PassOpening();
  h.Press(key::Down).Press(key::Return).Press(key::Left).Press(key::Down).Press(key::Down);
  h.Press(key::Return);
  for (const auto& k : SetupKeys({.hardCopy = true})) h.Press(k);
  h.Press(key::Space);
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  EXPECT_EQ(h.program.ActiveFileName(), "LIBFIL");
  EXPECT_EQ(h.program.activeFile, TitleFile::Library);
  EXPECT_EQ(h.program.currentMenu, Menu::Setup);
  EXPECT_EQ(h.program.currentItem, 3);
  EXPECT_NE(h.Text(3).find("USING:      LIBFIL"), std::string::npos);
  EXPECT_NE(h.Text(15).find(" Generate TV schedule "), std::string::npos);
  ExpectSameLines(h.printer.output, Expected("civilian.prn"));
  EXPECT_EQ(h.ReadFile("CURRFIL"), currfil);
  EXPECT_EQ(h.ReadFile("LIBFIL"), libfil);
  EXPECT_FALSE(h.FileExists("WFL"));
}

TEST(ScheduleFull, ALaterScheduleInTheRunStartsAfresh) {
  FullRun h({.hardCopy = true});
  const std::string first = h.printer.output;
  h.printer.output.clear();
  // The same settings are still on the form; only hard copy is chosen again.
  RunSchedule(
      h, {key::Down, key::Down, key::Right, key::Up, key::Up, key::Up, key::Return, key::Space});
  ExpectSameLines(h.printer.output, first);  // the channel counts did not add up
}

}  // namespace
}  // namespace kdl::test
