// Composing a schedule: splitting and checking the showtime lists, the channel table, the
// progress row and its totals, the syntax-error prompt, the 25 showings of a date with the
// overflow prompt, and the exchange sort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "platform/files/Disk.h"
#include "schedule/ScheduleComposing.h"

namespace kdl::test {
namespace {

// Builds a data line of `n` copies of one token, each with a blank before it; `n` of 0 gives an
// empty line. It is used to reach the limits of 20 showtimes a title and 25 showings a date.
std::string Tokens(int n, const std::string& token) {
  std::string line;
  for (int i = 0; i < n; ++i) line += " " + token;
  return line;
}

TEST(ComposeTitle, SplitsChecksAndCounts) {
  struct Case {
    const char* name;
    std::string data;
    bool ok;
    // The slots after the call, for refused lines too: the tokens stay up to and including the bad
    // one, and of twenty-one tokens the first twenty stay.
    std::vector<std::string> slots;
  };
  // A token is an optional channel of one or two characters, then two digits each of date, hour
  // and minute: AB120800 is channel AB, date 12, 08:00. That is why only lengths of six to eight
  // pass, and why two tokens without a blank between them fail as one long token.
  const std::vector<Case> cases = {
      {"empty", "", true, {}},
      {"blanks only", "     ", true, {}},
      {"six, seven and eight characters",
       " 120800 5120800 AB120800",
       true,
       {"120800", "5120800", "AB120800"}},
      {"several blanks and leading blanks",
       "    5120800     AB121930  ",
       true,
       {"5120800", "AB121930"}},
      {"twenty tokens", Tokens(20, "5010000"), true, std::vector<std::string>(20, "5010000")},
      {"twenty-one tokens", Tokens(21, "5010000"), false, std::vector<std::string>(20, "5010000")},
      {"date 00", " 5010000 000800", false, {"5010000", "000800"}},
      {"hour 24", " 012400", false, {"012400"}},
      {"minute 60", " 010060", false, {"010060"}},
      {"five characters", " 10800", false, {"10800"}},
      {"nine characters", " ABC120800", false, {"ABC120800"}},
      {"two tokens written together", " 5120800AB120800", false, {"5120800AB120800"}},
  };
  for (const auto& c : cases) {
    // The title starts with a slot left from before. No wanted list holds "old", so composing must
    // replace the slots even when the line is empty.
    ScheduleTitle title{"T", c.data, {"old"}};
    ChannelTable channels;
    EXPECT_EQ(ComposeTitle(title, channels), c.ok) << c.name;
    EXPECT_EQ(title.slots, c.slots) << c.name;
  }
}

TEST(ComposeTitle, ChannelCounts) {
  ChannelTable channels;
  // A title with three showings on channel 12 and one on 5.
  ScheduleTitle first{"A", " 12010800 12020800 5030800 12040800", {}};
  ASSERT_TRUE(ComposeTitle(first, channels));
  // A title counts once for a channel however many showings it has there, and the currentTitle
  // flags carry that from token to token. They are cleared between titles so that the next title
  // on channel 12 counts again.
  ClearCurrentTitleFlags(channels);
  // A second title on channel 12, the channels a and A, and one without channel.
  ScheduleTitle second{"B", " 12050800 a060800 A070800 080800", {}};
  ASSERT_TRUE(ComposeTitle(second, channels));
  ClearCurrentTitleFlags(channels);

  struct Want {
    std::string id;
    int titles, showings;
  };
  // Entries stand in the order the channels were first met. Channel 12 has 3 showings of the first
  // title and 1 of the second, so 2 titles and 4 showings; a and A are different channels.
  const std::vector<Want> want = {{"12", 2, 4}, {"5", 1, 1}, {"a", 1, 1}, {"A", 1, 1}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(channels.entries[i].id, want[i].id) << i;
    EXPECT_EQ(channels.entries[i].titlesInFile, want[i].titles) << want[i].id;
    EXPECT_EQ(channels.entries[i].showingsInFile, want[i].showings) << want[i].id;
    EXPECT_EQ(channels.entries[i].scenesInSchedule, 0);
    EXPECT_FALSE(channels.entries[i].currentTitle);
  }
  // The showing without a channel, 080800, took no entry, so the fifth place is still free.
  EXPECT_TRUE(channels.entries[4].id.empty());
  EXPECT_FALSE(channels.overflow);
}

TEST(ComposeTitle, AnEleventhChannelIsCountedNowhere) {
  ChannelTable channels;
  ScheduleTitle title{"T",
                      " 0010800 1010800 2010800 3010800 4010800 5010800 6010800 7010800 "
                      "8010800 9010800 X010800 X020800 0030800",
                      {}};
  // Channels 0 to 9 fill the ten entries and X finds no place. That sets the overflow flag but is
  // no syntax error, so the title is still accepted.
  ASSERT_TRUE(ComposeTitle(title, channels));
  EXPECT_TRUE(channels.overflow);
  EXPECT_EQ(channels.Find("X"), nullptr);
  EXPECT_EQ(channels.entries[9].id, "9");
  EXPECT_EQ(channels.entries[0].showingsInFile, 2);  // channel 0 met again after the overflow
  EXPECT_EQ(channels.entries[0].titlesInFile, 1);
  EXPECT_EQ(title.slots.size(), 13u);  // the showings themselves stay in the schedule
}

// The padding is half of 56 less the title's length: 56 / 2 is 28 for an empty title. Length 51
// leaves 2.5, which must become 3; rounding halves to the even number would give 2 there, though
// it would agree for 23.5 and 3.5.
TEST(SyntaxErrorPadding, HalfOfWhatIsLeftRoundedUp) {
  EXPECT_EQ(SyntaxErrorPadding(""), 28);
  EXPECT_EQ(SyntaxErrorPadding("BAD TITLE"), 24);  // 47 / 2 rounded up
  EXPECT_EQ(SyntaxErrorPadding(std::string(48, 'x')), 4);
  EXPECT_EQ(SyntaxErrorPadding(std::string(49, 'x')), 4);
  EXPECT_EQ(SyntaxErrorPadding(std::string(50, 'x')), 3);
  EXPECT_EQ(SyntaxErrorPadding(std::string(51, 'x')), 3);
  EXPECT_EQ(SyntaxErrorPadding(std::string(72, 'x')), 3);  // cut to 51 first
}

TEST(OrderDayShowings, ExchangeSortPutsEqualTimesInReverse) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> collected;  // token, title number
    std::vector<int> titles;                             // the order written
  };
  // The wanted orders fit a sort that compares each place with every later one and swaps when the
  // later key is smaller or equal. Three equal keys 1 2 3 become 2 1 3, then 3 1 2, then 3 2 1. A
  // stable sort, or a swap on smaller keys alone, would fail these cases.
  const std::vector<Case> cases = {
      {"two titles at 20:00: the later one first", {{"012000", 1}, {"5012000", 2}}, {2, 1}},
      {"three at the same time", {{"010800", 1}, {"010800", 2}, {"010800", 3}}, {3, 2, 1}},
      {"by time, the channel plays no part",
       {{"ZZ011900", 1}, {"010700", 2}, {"AA012300", 3}, {"5010000", 4}},
       {4, 2, 1, 3}},
      // Keys 10700, 11900, 10600, 11900 (titles 1, 1, 2, 3): worked through the two loops.
      {"mixed", {{"5010700", 1}, {"12011900", 1}, {"010600", 2}, {"AB011900", 3}}, {2, 1, 3, 1}},
      {"already in order", {{"010100", 1}, {"010200", 2}, {"010300", 3}}, {1, 2, 3}},
      {"one", {{"010100", 7}}, {7}},
  };
  for (const auto& c : cases) {
    std::vector<DayShowing> day;
    for (const auto& [token, title] : c.collected) day.push_back({token, title});
    OrderDayShowings(day);
    std::vector<int> titles;
    for (const auto& s : day) titles.push_back(s.title);
    EXPECT_EQ(titles, c.titles) << c.name;
  }
  // Within the mixed case the two showings of title 1 are 07:00 and 19:00.
  std::vector<DayShowing> day = {{"5010700", 1}, {"12011900", 1}, {"010600", 2}, {"AB011900", 3}};
  // Title numbers cannot tell the two showings of title 1 apart, so the tokens are checked. The
  // 19:00 of title 3 was collected last but comes before the 19:00 of title 1.
  OrderDayShowings(day);
  EXPECT_EQ(day[1].token, "5010700");
  EXPECT_EQ(day[3].token, "12011900");
}

// Composing on the screen as the reading leaves it: the cursor at `row`, column 1.
struct ComposeRun : Harness {
  // The whole composing runs inside the constructor; a test then reads the outcome from the
  // members and the screen. With no keys given, a run that reaches a prompt stops there, with the
  // prompt still on the screen.
  ComposeRun(const std::vector<std::pair<std::string, std::string>>& titles, const Keys& keys,
             int row = 1) {
    for (const auto& [t, d] : titles) schedule.titles.push_back({t, d, {}});
    screen.SetColor(7, 1);
    screen.Clear();
    for (int r = 1; r < row; ++r) {
      screen.Locate(r, 1);
      screen.Print("line " + std::to_string(r));
    }
    screen.Locate(row, 1);
    for (const auto& k : keys) Press(k);
    WatchingConsole watching(*this);
    watching.onIdle = [&] {
      // Only the first idle takes the picture, while the totals are still up; composing clears the
      // screen after the pause. A blank screen reads as 24 line ends, so an empty string can only
      // mean that no picture was taken.
      if (pauseScreen.empty()) pauseScreen = Screen();
      ++idles;
    };
    // Only the console is replaced; screen, clock, printer and disk stay the harness's own, so its
    // checks see what composing did.
    Platform spied{screen, watching, clock, printer, disk};
    try {
      ComposeShowings(program, spied, schedule);
    } catch (const ReturnToMenu&) {
      // ComposeShowings is called directly here, not through Run, so leaving for the menu has to
      // be noted by hand.
      returnedToMenu = true;
    } catch (const ProgramEnd&) {
      // the key script ended while the program waited
    }
  }
  // Splits the picture into rows numbered as on the screen, with an unused element 0. A run that
  // never reached the pause gives 25 empty rows, so a check for an empty row alone does not prove
  // that there was a pause.
  std::vector<std::string> PauseRows() const {
    std::vector<std::string> rows = {""};
    size_t from = 0;
    for (int r = 1; r <= 25; ++r) {
      // Row 25 has no line end: `end` is then npos and substr stops at the end of the text.
      size_t end = pauseScreen.find('\n', from);
      rows.push_back(pauseScreen.substr(from, end - from));
      from = end + 1;
    }
    return rows;
  }
  ViewingSchedule schedule;
  std::string pauseScreen;
  int idles = 0;  // a pause of n seconds idles n - 1 times: the clock moves a second a reading
};

// Each title has two showings, one on channel 5 and one without a channel, so `n` titles make 2 *
// n showings.
std::vector<std::pair<std::string, std::string>> NumberedTitles(int n) {
  std::vector<std::pair<std::string, std::string>> titles;
  for (int i = 1; i <= n; ++i) titles.push_back({"T" + std::to_string(i), " 5010800 011000"});
  return titles;
}

TEST(ComposeShowings, ProgressDotsTotalsAndPause) {
  ComposeRun h(NumberedTitles(12), {});
  auto rows = h.PauseRows();
  EXPECT_EQ(rows[1], "Composing schedule.....");  // "..." and a dot for titles 5 and 10
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "    This file includes 24 showings of 12 titles.");
  EXPECT_EQ(h.idles, 2);  // a pause of 3 seconds
  EXPECT_EQ(h.schedule.totalShowings, 24);
  // After the pause: a clear screen and three blank lines.
  EXPECT_EQ(h.Screen(), std::string(24, '\n'));
  EXPECT_EQ(h.screen.Row(), 4);
  EXPECT_EQ(h.screen.Col(), 1);
  EXPECT_EQ(h.beeps(), 0);
}

TEST(ComposeShowings, ProgressColours) {
  Harness h;
  ViewingSchedule schedule;
  for (const auto& [t, d] : NumberedTitles(5)) schedule.titles.push_back({t, d, {}});
  h.screen.SetColor(7, 1);
  h.screen.Clear();
  WatchingConsole watching(h);
  std::vector<int> colours;
  watching.onIdle = [&] {
    if (colours.empty()) {
      // The cells are the first and last letter of "Composing schedule", the first dot, the dot of
      // title 5 and the T of the totals line. They are read during the pause because the screen is
      // cleared after it.
      colours = {h.At(1, 1).fg, h.At(1, 18).fg, h.At(1, 19).fg, h.At(1, 22).fg, h.At(3, 5).fg};
    }
  };
  Platform spied{h.screen, watching, h.clock, h.printer, h.disk};
  ComposeShowings(h.program, spied, schedule);
  EXPECT_EQ(colours, (std::vector<int>{15, 15, 7, 7, 7}));
}

TEST(ComposeShowings, SyntaxErrorReturnDropsTheTitle) {
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"ONE", " 5010800"},
      {"TWO", " 5010900"},
      {"THREE", ""},
      {"FOUR", "    "},  // no showings, no prompt
      {"BAD TITLE", " 5011000 000000 5011100"},
      {"SIX", " 5011200"},
  };
  ComposeRun h(titles, {});  // without keys the run stops at the prompt
  // Reads the screen as it stands now, not the picture from the pause, which a run stopped at the
  // prompt never took.
  auto rows = [&](const Harness& x) {
    std::vector<std::string> r = {""};
    for (int i = 1; i <= 25; ++i) r.push_back(x.Text(i));
    return r;
  };
  auto stopped = rows(h);
  // Three dots and one for title 5, the bad title itself: its dot is written before its prompt.
  EXPECT_EQ(stopped[1], "Composing schedule....");
  EXPECT_EQ(stopped[2], "");
  EXPECT_EQ(stopped[3], std::string(24, ' ') + "Syntax error(s) in data for BAD TITLE");
  EXPECT_EQ(stopped[4], "");
  EXPECT_EQ(stopped[5],
            "Press 'RETURN' to delete title and continue or press 'ESC' to abandon schedule.");
  EXPECT_EQ(h.At(3, 25).fg, 30);
  EXPECT_EQ(h.At(5, 1).fg, 14);
  EXPECT_EQ(h.beeps(), 1);

  // Return: the title has no showings, the rest goes on from the progress row.
  ComposeRun r(titles, {"x", key::Space, key::Return});  // other keys are dropped
  auto after = r.PauseRows();
  EXPECT_EQ(after[1], "Composing schedule....");
  EXPECT_EQ(after[2], "");
  // The dropped title still counts among the 6 titles, but none of its showings count: one each
  // from ONE, TWO and SIX.
  EXPECT_EQ(after[3], "    This file includes 3 showings of 6 titles.");
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(after[static_cast<size_t>(row)], "") << row;
  EXPECT_TRUE(r.schedule.titles[4].slots.empty());
  EXPECT_EQ(r.schedule.titles[5].slots, std::vector<std::string>{"5011200"});
  EXPECT_EQ(r.schedule.totalShowings, 3);
  // The bad title's first token stays counted; the next title on the channel still counts.
  ChannelEntry* five = r.schedule.channels.Find("5");
  ASSERT_NE(five, nullptr);
  // ONE, TWO, BAD TITLE and SIX give one each. The last token of BAD TITLE, 5011100, stands after
  // the bad one and is not counted, so the channel has 4 showings while the schedule has 3.
  EXPECT_EQ(five->showingsInFile, 4);
  EXPECT_EQ(five->titlesInFile, 4);
  EXPECT_FALSE(r.returnedToMenu);
}

TEST(ComposeShowings, SyntaxErrorEscAbandonsTheSchedule) {
  ComposeRun h({{"BAD", " 5010800 99"}, {"GOOD", " 5010900"}}, {key::Esc});
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_TRUE(h.pauseScreen.empty());  // no totals, no pause
}

TEST(ComposeShowings, TooManyShowtimesIsASyntaxError) {
  ComposeRun h({{"TWENTY", Tokens(20, "010800")}, {"TWENTY-ONE", Tokens(21, "010800")}},
               {key::Return});
  // One beep means one prompt: twenty showtimes pass and only the title with twenty-one is
  // refused. All its showings go, not just the last, so the total stays 20.
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_EQ(h.schedule.totalShowings, 20);
  EXPECT_TRUE(h.schedule.titles[1].slots.empty());
}

TEST(ComposeShowings, ALongTitleRunsOnToTheNextRow) {
  // The title is cut to 51 characters, which drops the B's. Padding 3, message 28 and title 51
  // make 82 columns, more than the row's 80, so the title moves whole to row 4. The prompt stays
  // on row 5, without the usual blank row before it.
  const std::string title = std::string(51, 'A') + std::string(9, 'B');
  ComposeRun h({{title, " 000000"}}, {});
  EXPECT_EQ(h.Text(3), "   Syntax error(s) in data for");
  EXPECT_EQ(h.Text(4), std::string(51, 'A'));
  EXPECT_EQ(h.Text(5),
            "Press 'RETURN' to delete title and continue or press 'ESC' to abandon schedule.");
}

TEST(ComposeShowings, APromptThatScrollsKeepsTheProgressRow) {
  // The progress row on row 21, the lowest the reading leaves it: the message and the prompt
  // scroll the screen by one row.
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"X", " 000000"}, {"OK", " 5010800"}, {"T3", ""}, {"T4", ""}, {"T5", ""}};
  ComposeRun stopped(titles, {}, 21);
  EXPECT_EQ(stopped.Text(1), "line 2");
  EXPECT_EQ(stopped.Text(20), "Composing schedule...");
  EXPECT_EQ(stopped.Text(21), "");
  // Padding for a title of one character: 55 / 2 is 27.5, rounded up to 28.
  EXPECT_EQ(stopped.Text(22), std::string(28, ' ') + "Syntax error(s) in data for X");
  EXPECT_EQ(stopped.Text(23), "");
  EXPECT_EQ(stopped.Text(24),
            "Press 'RETURN' to delete title and continue or press 'ESC' to abandon schedule.");

  ComposeRun h(titles, {key::Return}, 21);
  auto rows = h.PauseRows();
  EXPECT_EQ(rows[1], "line 2");  // one scroll only
  EXPECT_EQ(rows[19], "line 20");
  // The scroll moved the progress row from 21 to 20, so composing has to follow it; a dot written
  // at the old row would land on the blank row below.
  EXPECT_EQ(rows[20], "Composing schedule....");  // the dot of title 5 after the others
  EXPECT_EQ(rows[21], "");
  EXPECT_EQ(rows[22], "    This file includes 1 showings of 5 titles.");
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], "");
}

// Collecting one date with the cursor at row 1 (the header already written).
struct CollectRun : Harness {
  // Composes the titles directly, without ComposeShowings, so there is no progress row, totals or
  // syntax prompt. Titles are numbered from 1, as in DayShowing.
  CollectRun(const std::vector<std::string>& dataLines, int date, const Keys& keys,
             bool headerWritten = true) {
    int n = 0;
    for (const auto& d : dataLines) {
      ScheduleTitle t{"T" + std::to_string(++n), d, {}};
      ComposeTitle(t, schedule.channels);
      schedule.titles.push_back(t);
    }
    // With the header marked as written, collecting leaves it off the screen, and the prompt's
    // rows can be checked from row 1.
    schedule.headerWritten = headerWritten;
    for (const auto& k : keys) Press(k);
    screen.SetColor(7, 1);
    screen.Clear();
    status = Run([&](Program& p, Platform& platform) {
      // `day` is assigned only when collecting returns. After a run that stops at the prompt or
      // leaves by Esc it is still empty, and `status` or `returnedToMenu` tells which it was.
      day = CollectDayShowings(p, platform, schedule, date);
    });
  }
  ViewingSchedule schedule;
  std::vector<DayShowing> day;
  std::optional<int> status;
};

TEST(CollectDayShowings, FileOrderAndOnlyTheDate) {
  CollectRun h({" 070800 080900 071000", " 071100", "", " 5081200 AB070700"}, 7, {});
  std::vector<std::pair<std::string, int>> got;
  for (const auto& s : h.day) got.push_back({std::string(s.token), s.title});
  // The empty third title keeps its number, so the last showing belongs to title 4. Its 07:00
  // stays at the end because collecting does not sort; that is left to OrderDayShowings.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"070800", 1}, {"071000", 1}, {"071100", 2}, {"AB070700", 4}}));
  EXPECT_EQ(h.Screen(), std::string(24, '\n'));  // nothing written
}

TEST(CollectDayShowings, TwentyFiveAreTakenWithoutAPrompt) {
  CollectRun h({Tokens(20, "070800"), Tokens(5, "070900")}, 7, {});
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.day.size(), 25u);
}

TEST(CollectDayShowings, TheTwentySixthBringsTheOverflowPrompt) {
  // Twenty and six make 26 showings on date 7; the one on date 8 is there to show that the next
  // date is untouched.
  const std::vector<std::string> lines = {Tokens(20, "070800"), Tokens(6, "070900") + " 080000"};
  CollectRun stopped(lines, 7, {});
  EXPECT_EQ(stopped.status, ScriptEnded);
  EXPECT_EQ(stopped.Text(1), "");
  EXPECT_EQ(stopped.Text(2), "");
  EXPECT_EQ(stopped.Text(3),
            "Maximum number of titles per day ( 25 ) has been exceeded for next date ( 7 ).");
  EXPECT_EQ(stopped.Text(4),
            "  Press 'RETURN' to delete further titles for next date and continue schedule");
  EXPECT_EQ(stopped.Text(5), "  or press 'ESC' to return to menu:");
  EXPECT_EQ(stopped.At(3, 1).fg, 14);
  EXPECT_EQ(stopped.At(5, 3).fg, 14);

  // Return: the first 25 in file order; the rest of the date is left out.
  CollectRun h(lines, 7, {key::Space, key::Return});
  ASSERT_EQ(h.day.size(), 25u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(h.day[i].title, 1) << i;
  // Title 2 has six showings on the date, but only five fit after the twenty of title 1.
  for (size_t i = 20; i < 25; ++i) EXPECT_EQ(h.day[i].title, 2) << i;
  EXPECT_EQ(h.screen.Foreground(), 7);
  // A later date is not affected.
  std::vector<DayShowing> next;
  // Collects again from the same schedule: the overflow on date 7 dropped showings from that day's
  // list only, not from the titles' slots.
  h.Run([&](Program& p, Platform& io) { next = CollectDayShowings(p, io, h.schedule, 8); });
  EXPECT_EQ(next.size(), 1u);

  CollectRun esc(lines, 7, {key::Esc});
  EXPECT_TRUE(esc.returnedToMenu);
}

TEST(CollectDayShowings, TheFirstShowingWritesTheHeader) {
  // The header waits for the first showing on the date: the empty title does not bring it, the
  // second title does.
  CollectRun h({"", " 5070800"}, 7, {}, false);
  EXPECT_TRUE(h.schedule.headerWritten);
  EXPECT_EQ(h.schedule.screenLineCount, 5);
  EXPECT_EQ(h.Text(4), std::string(27, ' ') + "TELEMINDER VIEWING SCHEDULE" + std::string(16, ' ') +
                           "12-22-2026");
  // The only showing is on date 8, so collecting date 7 finds nothing and the header stays
  // unwritten for a later date.
  CollectRun none({" 5080800"}, 7, {}, false);
  EXPECT_FALSE(none.schedule.headerWritten);
}

}  // namespace
}  // namespace kdl::test
