// Reading a schedule's files: the report on the screen, trimming and exact matching of titles,
// the capacity stop, the library prompt with R, C and M, the disk prompts, odd bytes, and the
// weekday names of the month.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "platform/Unattended.h"
#include "platform/files/Disk.h"
#include "schedule/ScheduleReading.h"

namespace kdl::test {
namespace {

// Runs ReadScheduleFiles on small files and checks the screen, the filled ViewingSchedule and the
// files left on disk. ReadRun reads once in its constructor, and a test may call Go again to read
// with the same program. Go copies the screen at the first idle moment, because the pause after a
// long report ends by clearing it; such reports are checked with PauseRow, short ones with Text.
// Leaving for the menu and ending the program arrive as exceptions, which Go turns into
// returnedToMenu and status. Tests in which a file appears while a prompt waits use a plain
// Harness and an onWait hook instead.
struct ReadRun : Harness {
  // An absent value leaves the file missing, which brings a prompt, while an empty string makes a
  // file without records. The keys are queued before Go, since the read takes them as it runs.
  ReadRun(const std::optional<std::string>& currfil, const std::optional<std::string>& libfil,
          const Keys& keys = {}) {
    if (currfil) WriteFile("CURRFIL", *currfil);
    if (libfil) WriteFile("LIBFIL", *libfil);
    for (const auto& k : keys) Press(k);
    Go();
  }
  // Only returnedToMenu is reset here. The schedule, pauseScreen, idles and status keep what an
  // earlier call left, so a test that reads twice has to clear what it checks again.
  void Go() {
    screen.SetColor(7, 1);
    screen.Clear();
    WatchingConsole watching(*this);
    watching.onIdle = [&] {
      // Only the first idle moment is kept; the later ones are counted but do not replace the
      // copy.
      if (pauseScreen.empty()) pauseScreen = Screen();
      ++idles;
    };
    // Only the console is exchanged for the watching one; screen, clock, printer and disk are the
    // harness's own, so the test sees their state directly.
    Platform spied{screen, watching, clock, printer, disk};
    returnedToMenu = false;
    try {
      ReadScheduleFiles(program, spied, schedule);
    } catch (const ReturnToMenu&) {
      returnedToMenu = true;
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
  }
  // Rows count from 1. If there was no pause the text is empty and every row reads as empty, so a
  // test that expects blank rows should first make sure that pauseScreen holds something.
  std::string PauseRow(int row) const {
    size_t from = 0;
    for (int r = 1; r < row; ++r) from = pauseScreen.find('\n', from) + 1;
    return pauseScreen.substr(from, pauseScreen.find('\n', from) - from);
  }
  ViewingSchedule schedule;
  std::string pauseScreen;
  int idles = 0;  // a pause of n seconds idles n - 1 times: the clock moves a second a reading
  std::optional<int> status;
};

// The blanks around NEWS and after its data, and the empty data of OTHER, are there for the
// trimming checks.
const std::string CurrentThree = Records({
    {"MOVIE", " AB011900"},
    {"  NEWS ", " 5010700   "},
    {"OTHER", ""},
});
// Four entries, of which two match CurrentThree: " MOVIE " once its blanks are trimmed, and
// "NEWS". "news" differs in case, and ELSE is not a current title.
const std::string LibraryFour = Records({
    {" MOVIE ", "d1 "},
    {"news", "lower case"},
    {"NEWS", "d2"},
    {"ELSE", "d3"},
});

TEST(ScheduleReading, ReportOnTheScreen) {
  ReadRun h(CurrentThree, LibraryFour);
  EXPECT_EQ(h.status, std::nullopt);
  const std::vector<std::string> want = {
      "",
      "Reading files:",
      "",
      "    Current titles...",
      "",
      "       This file includes 3 titles.",
      "",
      "",
      "    Library files...",
      "      The following titles in this schedule have entries in the LIBRARY file:",
      "",
      "",
      "   MOVIE",
      "   NEWS",
      "",
      "",
      "       A total of 2 titles in this file have entries in the LIBRARY file.",
      "      (Your LIBRARY file now holds 4 entries.)",
  };
  // The first element is a filler, so that an index in the list is also the row number on the
  // screen.
  for (int row = 1; row < static_cast<int>(want.size()); ++row) {
    EXPECT_EQ(h.Text(row), want[static_cast<size_t>(row)]) << "row " << row;
  }
  for (int row = 18; row <= 25; ++row) EXPECT_EQ(h.Text(row), "") << row;
  // Three blank lines, no pause: composing goes on at row 21.
  EXPECT_TRUE(h.pauseScreen.empty());
  // The last report line is on row 17, which leaves the cursor on row 18, and the three blank
  // lines take it to 21.
  EXPECT_EQ(h.screen.Row(), 21);
  EXPECT_EQ(h.screen.Col(), 1);
  // Colours: headings bright, the rest plain.
  EXPECT_EQ(h.At(1, 1).fg, 15);
  EXPECT_EQ(h.At(3, 5).fg, 15);
  // The bright heading "Current titles" fills columns 5 to 18, so column 19 is the first of its
  // plain dots. "Library files" below is one character shorter and changes at column 18.
  EXPECT_EQ(h.At(3, 19).fg, 7);
  EXPECT_EQ(h.At(5, 8).fg, 7);
  EXPECT_EQ(h.At(8, 5).fg, 15);
  EXPECT_EQ(h.At(8, 18).fg, 7);
  EXPECT_EQ(h.At(9, 7).fg, 7);
  EXPECT_EQ(h.At(12, 4).fg, 7);
  EXPECT_EQ(h.screen.Foreground(), 7);
  // Nothing is left open and neither file changed.
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_FALSE(h.disk.IsOpen(2));
  EXPECT_EQ(h.ReadFile("CURRFIL"), CurrentThree);
  EXPECT_EQ(h.ReadFile("LIBFIL"), LibraryFour);
}

TEST(ScheduleReading, TitlesAreTrimmedAndMatchedExactly) {
  ReadRun h(CurrentThree, LibraryFour);
  // A title without showings still counts, and the titles keep the order of CURRFIL.
  ASSERT_EQ(h.schedule.titles.size(), 3u);
  EXPECT_EQ(h.schedule.titles[0].title, "MOVIE");
  EXPECT_EQ(h.schedule.titles[1].title, "NEWS");
  EXPECT_EQ(h.schedule.titles[1].data, " 5010700");  // trailing blanks only
  EXPECT_EQ(h.schedule.titles[2].data, "");
  // The count is of matching entries, not of all entries in LIBFIL: 2 of 4 here.
  EXPECT_EQ(h.schedule.library.count, 2);
  ASSERT_NE(h.schedule.library.DataFor("MOVIE"), nullptr);
  EXPECT_EQ(*h.schedule.library.DataFor("MOVIE"), "d1 ");  // the data line as read
  EXPECT_EQ(*h.schedule.library.DataFor("NEWS"), "d2");
  // The entry is in LIBFIL, but it matches no current title, so nothing is kept for it. The result
  // is a null pointer, which callers have to test for.
  EXPECT_EQ(h.schedule.library.DataFor("news"), nullptr);
  EXPECT_EQ(h.schedule.library.DataFor("OTHER"), nullptr);
}

TEST(ScheduleReading, OneMatchPerLibraryEntry) {
  // A title twice in CURRFIL and once in LIBFIL: listed once. A title twice in LIBFIL: listed
  // twice, the first entry's data used.
  ReadRun h(Records({{"A", ""}, {"B", ""}, {"A", ""}}),
            Records({{"A", "a"}, {"B", "first"}, {"C", "c"}, {"B", "second"}}));
  // The report reaches row 19, so it is seen at the pause that follows.
  EXPECT_EQ(h.PauseRow(12), "   A");
  EXPECT_EQ(h.PauseRow(13), "   B");
  EXPECT_EQ(h.PauseRow(14), "   B");
  EXPECT_EQ(h.PauseRow(15), "");
  // A matches once and B twice. The count follows the LIBFIL entries, so the second A in CURRFIL
  // adds nothing.
  EXPECT_EQ(h.schedule.library.count, 3);
  EXPECT_EQ(*h.schedule.library.DataFor("B"), "first");
  EXPECT_EQ(h.PauseRow(17),
            "       A total of 3 titles in this file have entries in the LIBRARY file.");
  EXPECT_EQ(h.PauseRow(18), "      (Your LIBRARY file now holds 4 entries.)");
  // 24 line ends and nothing else are the 25 empty rows of a cleared screen.
  EXPECT_EQ(h.Screen(), std::string(24, '\n'));
}

TEST(ScheduleReading, EmptyCurrentFileStillReadsTheLibrary) {
  ReadRun h(std::string(), LibraryFour);
  EXPECT_EQ(h.Text(5), "       This file includes 0 titles.");
  // With no matches to list, the total moves up to row 14, from row 16 in the report with two.
  EXPECT_EQ(h.Text(14),
            "       A total of 0 titles in this file have entries in the LIBRARY file.");
  EXPECT_EQ(h.Text(15), "      (Your LIBRARY file now holds 4 entries.)");
  EXPECT_TRUE(h.schedule.titles.empty());
}

TEST(ScheduleReading, TheCurrentFileIsReadWhateverTheActiveFile) {
  ReadRun h(CurrentThree, LibraryFour);
  // The first read ran with the program's starting choice. This one runs with LIBFIL active and
  // must neither read titles from it nor change the choice.
  h.program.activeFile = TitleFile::Library;
  h.schedule = ViewingSchedule{};
  h.Go();
  EXPECT_EQ(h.schedule.titles.size(), 3u);
  EXPECT_EQ(h.program.ActiveFileName(), "LIBFIL");
  EXPECT_EQ(h.program.activeFile, TitleFile::Library);
}

// Gives titles T1 to Tn with the same single showing. The same text can serve as LIBFIL, where
// each data line is simply library text, and then every title matches.
std::string ManyTitles(int n) {
  std::vector<std::pair<std::string, std::string>> records;
  for (int i = 1; i <= n; ++i) records.push_back({"T" + std::to_string(i), " 5010800"});
  return Records(records);
}

TEST(ScheduleReading, TwoHundredTitlesAreRead) {
  // 200 is the largest number that is accepted; the next test adds one more.
  ReadRun h(ManyTitles(200), std::string());
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.schedule.titles.size(), 200u);
  EXPECT_EQ(h.Text(5), "       This file includes 200 titles.");
}

TEST(ScheduleReading, TwoHundredAndOneTitlesStopTheProgram) {
  const std::string currfil = ManyTitles(201);
  ReadRun h(currfil, LibraryFour);
  // Too many titles end the program with a status of their own; this is no prompt that could be
  // retried or left for the menu.
  EXPECT_EQ(h.status, ExitCapacity);
  EXPECT_EQ(h.Text(15), std::string(17, ' ') + "Your CURRFIL exceeds capacity ( 200 titles).");
  EXPECT_EQ(h.schedule.titles.size(), 200u);  // record 201 was not read
  EXPECT_EQ(h.ReadFile("CURRFIL"), currfil);
  EXPECT_EQ(h.beeps(), 1);
}

TEST(ScheduleReading, ManyMatchesScrollAndThenPause) {
  ReadRun h(ManyTitles(20), ManyTitles(20));
  ASSERT_FALSE(h.pauseScreen.empty());
  // Without scrolling, T20 would stand on row 31, since the list starts on row 12. The screen has
  // moved up by 12 rows, and the total moves with it from row 34 to 22.
  EXPECT_EQ(h.PauseRow(19), "   T20");
  EXPECT_EQ(h.PauseRow(20), "");
  EXPECT_EQ(h.PauseRow(21), "");
  EXPECT_EQ(h.PauseRow(22),
            "       A total of 20 titles in this file have entries in the LIBRARY file.");
  EXPECT_EQ(h.PauseRow(23), "      (Your LIBRARY file now holds 20 entries.)");
  EXPECT_EQ(h.PauseRow(24), "");
  EXPECT_EQ(h.PauseRow(25), "");  // the counter stayed on row 25 and was erased there
  EXPECT_EQ(h.idles, 1);          // the ordinary pause of 2 seconds
  // The pause and a clear: composing starts at the top.
  EXPECT_EQ(h.Screen(), std::string(24, '\n'));
  EXPECT_EQ(h.screen.Row(), 1);
}

const std::string LibraryPromptRow22 =
    "         There's a problem trying to read your library file (LIBFIL).";
const std::string LibraryPromptRow23 =
    " Check disk/drive and hit 'R' to retry, 'C' to continue without using LIBFIL,";
const std::string LibraryPromptRow24 = std::string(24, ' ') + "or 'M' to return to the menu.";

TEST(ScheduleReading, MissingLibraryContinueWithout) {
  // The small "c" also shows that the answer may be given in either case.
  ReadRun h(CurrentThree, std::nullopt, {"x", key::Down, "c"});  // other keys are ignored
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.schedule.library.count, 0);
  EXPECT_TRUE(h.schedule.library.firstData.empty());
  ASSERT_FALSE(h.pauseScreen.empty());  // the prompt left the cursor on row 24: a pause
  EXPECT_EQ(h.PauseRow(22), LibraryPromptRow22);
  EXPECT_EQ(h.PauseRow(23), LibraryPromptRow23);
  EXPECT_EQ(h.PauseRow(24), LibraryPromptRow24);
  EXPECT_EQ(h.pauseScreen.find("A total of"), std::string::npos);
  EXPECT_EQ(h.pauseScreen.find("now holds"), std::string::npos);
  EXPECT_EQ(h.beeps(), 1);
  // Going on without the library must not leave an empty LIBFIL behind.
  EXPECT_FALSE(h.FileExists("LIBFIL"));

  // A later schedule in the run reads LIBFIL again from nothing.
  h.WriteFile("LIBFIL", LibraryFour);
  h.schedule = ViewingSchedule{};
  // Go keeps a pause screen only while this is empty, so the old one has to go first.
  h.pauseScreen.clear();
  h.Go();
  EXPECT_EQ(h.schedule.library.count, 2);
}

TEST(ScheduleReading, MissingLibraryMenu) {
  ReadRun h(CurrentThree, std::nullopt, {"M"});
  EXPECT_TRUE(h.returnedToMenu);
  ReadRun lower(CurrentThree, std::nullopt, {"m"});
  EXPECT_TRUE(lower.returnedToMenu);
}

TEST(ScheduleReading, MissingLibraryRetry) {
  ReadRun h(CurrentThree, std::nullopt);  // stops at the prompt
  // With no key queued, the run stops with this status and leaves the prompt on the screen, where
  // its rows and colours can be read.
  EXPECT_EQ(h.status, ScriptEnded);
  EXPECT_EQ(h.Text(22), LibraryPromptRow22);
  EXPECT_EQ(h.Text(23), LibraryPromptRow23);
  EXPECT_EQ(h.Text(24), LibraryPromptRow24);
  EXPECT_EQ(h.At(22, 10).fg, 30);
  EXPECT_EQ(h.At(23, 2).fg, 14);

  // R while the file is still missing brings the prompt back; R once it is there goes on.
  Harness g;
  g.WriteFile("CURRFIL", CurrentThree);
  int prompts = 0;
  g.console.onWait = [&](int) {
    // The file appears only at the second prompt. The first R therefore finds it still missing,
    // and the second one succeeds.
    if (++prompts == 2) g.WriteFile("LIBFIL", LibraryFour);
  };
  g.Press("r").Press("R");
  ViewingSchedule schedule;
  g.screen.SetColor(7, 1);
  g.screen.Clear();
  g.Run([&](Program& p, Platform& io) { ReadScheduleFiles(p, io, schedule); });
  EXPECT_EQ(prompts, 2);
  // Each showing of the prompt beeps once.
  EXPECT_EQ(g.beeps(), 2);
  EXPECT_EQ(schedule.library.count, 2);
  EXPECT_NE(g.Screen().find("(Your LIBRARY file now holds 4 entries.)"), std::string::npos);
  // The matches follow the heading, which the prompts have scrolled up.
  int heading = 0;
  // The prompts have moved the report up, so the heading is searched for, and the matches are
  // checked by their distance from it.
  for (int row = 1; row <= 24; ++row) {
    if (g.Text(row).find("The following titles") != std::string::npos) heading = row;
  }
  ASSERT_GT(heading, 0);
  EXPECT_EQ(g.Text(heading + 1), "");
  EXPECT_EQ(g.Text(heading + 2), "");
  EXPECT_EQ(g.Text(heading + 3), "   MOVIE");
  EXPECT_EQ(g.Text(heading + 4), "   NEWS");
}

// Each prompt scrolls the screen twice (its last line and the blanks after 'R'), so the
// heading, on row 9 of the report, climbs two rows a prompt; the matches start three rows under
// it however far it went.
TEST(ScheduleReading, TheListStaysUnderItsHeadingAfterEachPrompt) {
  for (const int prompts : {1, 3, 4}) {
    Harness g;
    g.WriteFile("CURRFIL", CurrentThree);
    int waits = 0;
    g.console.onWait = [&](int) {
      if (++waits == prompts) g.WriteFile("LIBFIL", LibraryFour);
    };
    for (int i = 0; i < prompts; ++i) g.Press("R");
    ViewingSchedule schedule;
    g.screen.SetColor(7, 1);
    g.screen.Clear();
    g.Run([&](Program& p, Platform& io) { ReadScheduleFiles(p, io, schedule); });
    const int heading = 9 - 2 * prompts;
    EXPECT_EQ(g.Text(heading), "      " + std::string("The following titles in this schedule "
                                                      "have entries in the LIBRARY file:"))
        << prompts;
    EXPECT_EQ(g.Text(heading + 1), "") << prompts;
    EXPECT_EQ(g.Text(heading + 2), "") << prompts;
    EXPECT_EQ(g.Text(heading + 3), "   MOVIE") << prompts;
    EXPECT_EQ(g.Text(heading + 4), "   NEWS") << prompts;
    EXPECT_EQ(g.Text(heading + 7),
              "       A total of 2 titles in this file have entries in the LIBRARY file.")
        << prompts;
  }
}

const std::string CurrfilPrompt =
    "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu";

TEST(ScheduleReading, MissingCurrentFile) {
  Harness h;
  h.WriteFile("LIBFIL", LibraryFour);
  std::vector<std::string> row25;
  h.console.onWait = [&](int) {
    row25.push_back(h.Text(25));
    // The first Return meets a file that is still missing; the second is taken after it has been
    // written.
    if (row25.size() == 2) h.WriteFile("CURRFIL", CurrentThree);
  };
  h.Press(key::Return).Press(key::Return);
  ViewingSchedule schedule;
  h.screen.SetColor(7, 1);
  h.screen.Clear();
  h.Run([&](Program& p, Platform& io) { ReadScheduleFiles(p, io, schedule); });
  EXPECT_EQ(row25, (std::vector<std::string>{CurrfilPrompt, CurrfilPrompt}));
  EXPECT_EQ(schedule.titles.size(), 3u);
  EXPECT_EQ(h.Text(5), "       This file includes 3 titles.");

  ReadRun esc(std::nullopt, LibraryFour, {key::Esc});
  EXPECT_TRUE(esc.returnedToMenu);
  // Asking for a missing file and then leaving must not create it.
  EXPECT_FALSE(esc.FileExists("CURRFIL"));
}

TEST(ScheduleReading, ACurrentFileThatEndsAfterATitleLine) {
  // Title B has no data line. The fault is in the file itself, so Return brings the same prompt
  // again, and only Esc ends it here.
  const std::string currfil = Records({{"A", " 5010800"}}) + "B\r\n";
  ReadRun h(currfil, LibraryFour, {key::Return, key::Esc});  // the read fails again and again
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(h.beeps(), 2);
  EXPECT_EQ(h.ReadFile("CURRFIL"), currfil);
  EXPECT_EQ(h.ReadFile("LIBFIL"), LibraryFour);
}

TEST(ScheduleReading, ALibraryThatEndsAfterATitleLine) {
  const std::string libfil = LibraryFour + "LAST TITLE";
  Harness h;
  h.WriteFile("CURRFIL", CurrentThree);
  h.WriteFile("LIBFIL", libfil);
  std::vector<std::string> row25;
  h.console.onWait = [&](int) { row25.push_back(h.Text(25)); };
  h.Press(key::Return).Press(key::Esc);
  ViewingSchedule schedule;
  h.screen.SetColor(7, 1);
  h.screen.Clear();
  h.Run([&](Program& p, Platform& io) { ReadScheduleFiles(p, io, schedule); });
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(h.beeps(), 2);
  // The disk prompt, and after Return the same again: the read fails again.
  const std::string prompt =
      "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu";
  EXPECT_EQ(row25, (std::vector<std::string>{prompt, prompt}));
  EXPECT_EQ(h.ReadFile("LIBFIL"), libfil);
  EXPECT_EQ(h.ReadFile("CURRFIL"), CurrentThree);
  EXPECT_FALSE(h.FileExists("WFL"));
}

// A run without a user (a subcommand) cannot retry: it goes on with the LIBFIL entries read
// before a record that cannot be read, and names that record by its place and its title.
TEST(ScheduleReading, UnattendedKeepsTheEntriesReadBeforeAnUnreadableLibraryRecord) {
  struct Case {
    const char* name;
    std::string libfil;
    long long badSpot;                                       // a byte that cannot be read, or -1
    std::vector<std::pair<std::string, std::string>> notes;  // the titles' data kept
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the last record lacks its data line",
       LibraryFour + "  LAST TITLE \r\n",
       -1,
       {{"MOVIE", "d1 "}, {"NEWS", "d2"}},
       "KDL test: LIBFIL:9: record 5 (LAST TITLE): LIBFIL ends after a title line; going on "
       "with the 4 records before it.\n"},
      {"one record before it, no line end after the title",
       Records({{"NEWS", "d2"}}) + "MOVIE",
       -1,
       {{"NEWS", "d2"}},
       "KDL test: LIBFIL:3: record 2 (MOVIE): LIBFIL ends after a title line; going on with "
       "the 1 record before it.\n"},
      // " MOVIE \r\nd1 \r\n" and "news\r\nlower case\r\n" are 32 bytes: the third record's
      // title line cannot be read at all.
      {"a bad spot at the third record",
       LibraryFour,
       32,
       {{"MOVIE", "d1 "}},
       "KDL test: LIBFIL:5: record 3: cannot read LIBFIL: Input/output error; going on with "
       "the 2 records before it.\n"},
      {"a damaged first record",
       "NEWS\r\n",
       -1,
       {},
       "KDL test: LIBFIL:1: record 1 (NEWS): LIBFIL ends after a title line; going on "
       "without the library.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.WriteFile("CURRFIL", CurrentThree);
    h.WriteFile("LIBFIL", c.libfil);
    if (c.badSpot >= 0) h.files.FailReadAt("LIBFIL", c.badSpot);
    std::ostringstream messages;
    UnattendedConsole unattended{messages, "KDL test: "};
    Platform quiet{h.screen, unattended, h.clock, h.printer, h.disk};
    ViewingSchedule schedule;
    h.screen.SetColor(7, 1);
    h.screen.Clear();
    ReadScheduleFiles(h.program, quiet, schedule);
    std::vector<std::pair<std::string, std::string>> notes;
    for (const char* title : {"MOVIE", "NEWS", "OTHER"}) {
      if (const std::string* data = schedule.library.DataFor(title))
        notes.emplace_back(title, *data);
    }
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(schedule.library.count, static_cast<int>(c.notes.size()));
    EXPECT_EQ(messages.str(), c.message);
    EXPECT_EQ(h.console.waits, 0);
  }
}

TEST(ScheduleReading, AFailedLibraryReadIsTriedAgain) {
  Harness h;
  h.WriteFile("CURRFIL", CurrentThree);
  h.WriteFile("LIBFIL", LibraryFour);
  // Makes a read of LIBFIL fail although the file is there. One Return is enough, and row25 shows
  // that the prompt came once.
  h.files.Fail(FileCall::Read, "LIBFIL");
  std::vector<std::string> row25;
  h.console.onWait = [&](int) { row25.push_back(h.Text(25)); };
  h.Press(key::Return);
  ViewingSchedule schedule;
  h.screen.SetColor(7, 1);
  h.screen.Clear();
  h.Run([&](Program& p, Platform& io) { ReadScheduleFiles(p, io, schedule); });
  EXPECT_EQ(row25, std::vector<std::string>{
                       "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' "
                       "for menu"});
  // Counted once: four entries, two matches, each listed once.
  EXPECT_EQ(schedule.library.count, 2);
  EXPECT_EQ(h.Text(12), "   MOVIE");
  EXPECT_EQ(h.Text(13), "   NEWS");
  EXPECT_EQ(h.Text(14), "");
  // Row 17 is where this line stands in a read without a fault: the second try leaves no doubled
  // titles or extra lines in the report.
  EXPECT_EQ(h.Text(17), "      (Your LIBRARY file now holds 4 entries.)");
}

TEST(ScheduleReading, OddBytesAreReadAsTheyAre) {
  // LF-only lines, a title of 300 characters (cut to 255 on reading), control characters and
  // an end-of-file mark.
  const std::string currfil =
      "TITLE\n 5010800\n" + std::string(300, 'X') + "\r\n\x01\x02 5010900\r\n\x1a";
  const std::string libfil = std::string("\tTAB\r\n") + std::string(400, '.') + "\r\n";
  ReadRun h(currfil, libfil);
  EXPECT_EQ(h.status, std::nullopt);
  // The end-of-file mark is not taken as the start of a third title.
  ASSERT_EQ(h.schedule.titles.size(), 2u);
  EXPECT_EQ(h.schedule.titles[0].title, "TITLE");
  EXPECT_EQ(h.schedule.titles[1].title, std::string(255, 'X'));
  EXPECT_EQ(h.schedule.titles[1].data, "\x01\x02 5010900");
  // The tab before TAB and the data line of 400 characters do not stop the entry from being
  // counted.
  EXPECT_EQ(h.Text(15), "      (Your LIBRARY file now holds 1 entries.)");
  // Cutting the title to 255 concerns only what is held in memory; the file keeps all 300
  // characters.
  EXPECT_EQ(h.ReadFile("CURRFIL"), currfil);
  EXPECT_EQ(h.ReadFile("LIBFIL"), libfil);
}

TEST(ScheduleReading, Trimming) {
  EXPECT_EQ(TrimBlanks("  A B  "), "A B");
  EXPECT_EQ(TrimBlanks("    "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("\tA\t"), "\tA\t");  // only blanks count
  // Leading blanks stay. This is the form the showing data has after reading, as in " 5010700".
  EXPECT_EQ(TrimTrailingBlanks("  A  "), "  A");
}

TEST(WeekdayNames, FromTheFirstWeekday) {
  ViewingSchedule wed;
  // Weekdays are numbered from 1 for SUNDAY, so 4 makes date 1 a WEDNESDAY.
  BuildWeekdayNames(4, wed);
  for (int date : {1, 8, 15, 22, 29, 36}) EXPECT_EQ(wed.WeekdayOf(date), "WEDNESDAY") << date;
  // Dates run on past the end of a month. Date 32 is 31 days after a WEDNESDAY, that is four weeks
  // and three days, so it is a SATURDAY.
  EXPECT_EQ(wed.WeekdayOf(32), "SATURDAY");
  EXPECT_EQ(wed.WeekdayOf(39), "SATURDAY");
  EXPECT_EQ(wed.WeekdayOf(5), "SUNDAY");  // SATURDAY wraps to SUNDAY
  ViewingSchedule sat;
  // Starting on the last weekday makes the names wrap already at date 2.
  BuildWeekdayNames(7, sat);
  const std::vector<std::string> week = {"SATURDAY",  "SUNDAY",   "MONDAY", "TUESDAY",
                                         "WEDNESDAY", "THURSDAY", "FRIDAY"};
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(sat.WeekdayOf(d), week[static_cast<size_t>(d - 1)]);
  ViewingSchedule sun;
  BuildWeekdayNames(1, sun);
  EXPECT_EQ(sun.WeekdayOf(7), "SATURDAY");
}

}  // namespace
}  // namespace kdl::test
