// The showtime entry form: its cell tests and checks, the conversion to 24-hour time, the screen
// with its pointer, colours and cells, the key rules of each line, the commit and its refusals,
// the 20th showing written at once, and ESC.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/ShowtimeEntryRules.h"
#include "maintenance/ShowtimeEntryScreen.h"
#include "platform/files/Disk.h"
#include "records/ShowtimeSyntax.h"

namespace kdl::test {
namespace {

// Short names for the two time modes, so that the case tables below keep to one row per case.
constexpr int Mil = TimeMilitary;
constexpr int Civ = TimeCivilian;

// Keys of a script: an extended key is pressed as it is, any other text typed key by key.
void Keys(Harness& h, std::initializer_list<std::string> keys) {
  for (const std::string& k : keys) {
    // An extended key is a string that begins with a NUL byte and has to be pressed whole, because
    // Type would split it into separate keys. The empty test matters: k[0] of an empty std::string
    // also reads as NUL, so an empty entry would pass for an extended key.
    if (!k.empty() && k[0] == '\0') {
      h.Press(k);
    } else {
      h.Type(k);
    }
  }
}

// The form run on its own, with CURRFIL open for appending on channel 2 as Add leaves it.
struct FormRun {
  Harness h;
  // Filled only when the form comes back to its caller. While returned is false it still holds its
  // default value, so tests check returned before they read it.
  ShowtimeEntryResult result;
  std::optional<int> status;
  // Stays false when the script runs out of keys while the form still waits, and also when the
  // program ends inside the form. That is how a test tells a refused Return from an accepted one.
  bool returned = false;

  // Sets only the mode and the active file. Keys, colour scheme and file failures are set on h
  // afterwards, and all of them must be in place before Run, which plays the whole script in one
  // go.
  explicit FormRun(int mode) {
    h.program.timeMode = mode;
    h.program.activeFile = TitleFile::Current;
  }
  FormRun& Run(const std::string& title = "STAR TREK") {
    status = h.Run([&](Program& p, Platform& io) {
      // The channel number here and the last argument of ShowtimeEntryScreen must be the same,
      // since the form writes the record of a full list to that channel.
      io.disk.Open(2, "CURRFIL", OpenMode::Append);
      result = ShowtimeEntryScreen(p, io, title, 2);
      returned = true;
    });
    return *this;
  }
  // The line that holds the pointer, 0 for none.
  int PointerLine() const {
    int found = 0;
    const int rows[] = {14, 16, 18, 22};
    for (int i = 0; i < 4; ++i) {
      if (h.At(rows[i], 1).ch == 16) found = found == 0 ? i + 1 : -1;
    }
    return found;
  }
  // Reads just the columns named, so the caller leaves out the colon in column 14 and the gap in
  // column 17 of a 12-hour time.
  std::string Cells(int row, std::initializer_list<int> cols) const {
    std::string text;
    for (int c : cols) text.push_back(static_cast<char>(h.At(row, c).ch));
    return text;
  }
};

// ---- The rules without the screen ----

ShowingCells Time(const char* hhmm, char suffix = 'p') {
  // The text must have four characters, with blanks for cells not yet filled: "1 00" gives the
  // hour cells '1' and ' ' and the minute cells '0' and '0'. Channel and date keep their defaults.
  // The default suffix p is also the value the form starts with.
  ShowingCells s;
  s.hour = {hhmm[0], hhmm[1]};
  s.minute = {hhmm[2], hhmm[3]};
  s.suffix = suffix;
  return s;
}

// One cell with the others as they stand. Each character of accepted and refused is tried on its
// own against the same cells, so no character in a row depends on the one before it.
struct CellCase {
  int mode;
  const char* before;  // hour and minute cells as they stand
  int cell;
  const char* accepted;
  const char* refused;
};

TEST(ShowtimeEntryRules, TimeCellTest) {
  // The second hour digit is judged by the first. In 24-hour time 2 allows only 0 to 3 after it,
  // while 0 and 1 allow any digit. In 12-hour time 1 allows 0 to 2, and 0 allows 1 to 9 because
  // there is no hour 00.
  const std::vector<CellCase> cases = {
      {Mil, "    ", TimeCellFirstHour, "012", "3459 a:/"},
      {Mil, "1   ", TimeCellSecondHour, "0123456789", " a:/"},
      {Mil, "2   ", TimeCellSecondHour, "0123", "456789 "},
      {Mil, "0   ", TimeCellSecondHour, "0123456789", " "},
      {Mil, "08  ", TimeCellFirstMinute, "012345", "6789 "},
      {Mil, "080 ", TimeCellSecondMinute, "0123456789", " x"},
      {Mil, "0800", TimeCellSuffix, "", "apmnAPMN"},  // no suffix in 24-hour time
      {Civ, "    ", TimeCellFirstHour, "01", "23456789 "},
      {Civ, "1   ", TimeCellSecondHour, "012", "3456789 "},
      {Civ, "0   ", TimeCellSecondHour, "123456789", "0 "},
      {Civ, "07  ", TimeCellFirstMinute, "012345", "6789"},
      {Civ, "073 ", TimeCellSecondMinute, "0123456789", ":"},
      {Civ, "0730", TimeCellSuffix, "apAP", "mnMNx 1"},
      {Civ, "1200", TimeCellSuffix, "mnMN", "apAPx"},
      {Civ, "1201", TimeCellSuffix, "apAP", "mnMN"},
      {Civ, "0000", TimeCellSuffix, "apAP", "mnMN"},  // only 12:00 reads as noon or midnight
  };
  // The cells are const: the test only answers whether a character may go in, and storing it is a
  // separate step. An empty accepted string, as for the suffix in 24-hour time, simply skips the
  // first loop.
  for (const CellCase& c : cases) {
    const ShowingCells s = Time(c.before);
    for (const char* ch = c.accepted; *ch != '\0'; ++ch) {
      EXPECT_TRUE(TimeCellTest(c.mode, s, c.cell, *ch))
          << "mode " << c.mode << " '" << c.before << "' cell " << c.cell << " '" << *ch << "'";
    }
    for (const char* ch = c.refused; *ch != '\0'; ++ch) {
      EXPECT_FALSE(TimeCellTest(c.mode, s, c.cell, *ch))
          << "mode " << c.mode << " '" << c.before << "' cell " << c.cell << " '" << *ch << "'";
    }
  }
}

TEST(ShowtimeEntryRules, SuffixIsStoredInLowerCase) {
  ShowingCells s = Time("1200");
  // The cell test lets in both cases of a suffix letter, so the change to lower case has to happen
  // when the letter is stored.
  StoreTimeCell(s, TimeCellSuffix, 'N');
  EXPECT_EQ(s.suffix, 'n');
}

// The check of the whole line catches what the test of a single cell cannot. With 09 in the hour
// cells, going back and typing 2 over the 0 passes the cell test and leaves 29.
TEST(ShowtimeEntryRules, TimeLineCheck) {
  using R = TimeLineResult;
  struct Case {
    int mode;
    const char* hhmm;
    char suffix;
    TimeLineResult expected;
  };
  // The suffix rule works both ways: 12:00 passes only with m or n, and m or n passes only with
  // 12:00. So 12:30 with n is refused, as is 01:00 with m. A wrong hour such as 13 gives the plain
  // refusal.
  const std::vector<Case> cases = {
      {Mil, "0800", 'p', R::Passed},          {Mil, "2359", 'p', R::Passed},
      {Mil, "0000", 'p', R::Passed},          {Mil, "2400", 'p', R::Refused},
      {Mil, "2900", 'p', R::Refused},  // an edited first digit is caught here
      {Mil, "3000", 'p', R::Refused},         {Mil, "0860", 'p', R::Refused},
      {Mil, "08 0", 'p', R::Refused},         {Mil, "    ", 'p', R::Refused},
      {Mil, "1200", 'p', R::Passed},  // no suffix rule in 24-hour time
      {Civ, "0730", 'p', R::Passed},          {Civ, "1159", 'a', R::Passed},
      {Civ, "1300", 'p', R::Refused},         {Civ, "2000", 'p', R::Refused},
      {Civ, "1 00", 'p', R::Refused},         {Civ, "1200", 'm', R::Passed},
      {Civ, "1200", 'N', R::Passed},          {Civ, "1200", 'p', R::NoonNeedsSuffix},
      {Civ, "1200", 'a', R::NoonNeedsSuffix}, {Civ, "1230", 'n', R::NoonNeedsSuffix},
      {Civ, "0100", 'm', R::NoonNeedsSuffix},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeLineCheck(c.mode, Time(c.hhmm, c.suffix)), c.expected)
        << "mode " << c.mode << " " << c.hhmm << c.suffix;
  }
}

TEST(ShowtimeEntryRules, CivilianToTwentyFourHours) {
  struct Case {
    const char* hhmm;
    char suffix;
    const char* hour;
  };
  // With p, hours 01 to 11 gain 12, so 07 becomes 19 and 11 becomes 23, while 12 stays 12. With a,
  // 12 becomes 00 and the others stay. At 12:00 itself m gives 00 and n gives 12.
  const std::vector<Case> cases = {
      {"0730", 'p', "19"}, {"1200", 'm', "00"}, {"1200", 'n', "12"},
      {"1230", 'a', "00"}, {"1230", 'p', "12"}, {"1159", 'a', "11"},
      {"0100", 'a', "01"}, {"1159", 'p', "23"}, {"0100", 'p', "13"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommitHour(Civ, Time(c.hhmm, c.suffix)), c.hour) << c.hhmm << c.suffix;
  }
  EXPECT_EQ(CommitHour(Mil, Time("0730", 'p')), "07");  // the suffix means nothing in 24-hour
}

TEST(ShowtimeEntryRules, CommitChecksWhatWouldBeStored) {
  // Builds a full set of cells. Channel and date must each be given as two characters, blanks
  // included, because both positions are read.
  auto showing = [](const char* channel, const char* date, const char* hhmm, char suffix = 'p') {
    ShowingCells s = Time(hhmm, suffix);
    s.channel = {channel[0], channel[1]};
    s.date = {date[0], date[1]};
    return s;
  };
  struct Case {
    int mode;
    ShowingCells cells;
    CommitResult result;
    const char* token;
  };
  // A token is the channel without outer blanks, then the date, then the 24-hour time: " 5", "12"
  // and "0800" give 5120800, and a blank channel adds nothing. The commit wants two date digits,
  // so "1 " is refused here although the check of the date line lets it pass.
  const std::vector<Case> cases = {
      {Mil, showing(" 5", "12", "0800"), CommitResult::Added, "5120800"},
      {Mil, showing("  ", "12", "1930"), CommitResult::Added, "121930"},
      {Mil, showing("AB", "39", "2359"), CommitResult::Added, "AB392359"},
      {Mil, showing("5 ", "01", "0000"), CommitResult::Added, "5010000"},  // outer blanks go
      {Civ, showing(" 7", "05", "0730", 'p'), CommitResult::Added, "7051930"},
      {Mil, showing("  ", "  ", "    "), CommitResult::BadTime, ""},  // time is checked first
      {Mil, showing("  ", "12", "2900"), CommitResult::BadTime, ""},
      {Civ, showing("  ", "12", "1 00", 'a'), CommitResult::BadTime, ""},
      {Mil, showing("  ", "00", "0800"), CommitResult::BadDate, ""},
      {Mil, showing("  ", "1 ", "0800"), CommitResult::BadDate, ""},
      {Mil, showing("  ", "40", "0800"), CommitResult::BadDate, ""},
  };
  for (const Case& c : cases) {
    const CommittedShowing got = CommitShowing(c.mode, c.cells);
    EXPECT_EQ(got.result, c.result) << c.token;
    // A refused showing must hand back an empty token, so that nothing half built can reach the
    // list.
    EXPECT_EQ(got.token, c.token);
    if (got.result == CommitResult::Added) {
      // Ties the form to the syntax check of the records: a token the commit accepts must also be
      // valid there. Refused cases are left out because their token is empty.
      EXPECT_TRUE(ShowtimeIsValid(got.token)) << got.token;
    }
  }
}

TEST(ShowtimeEntryRules, DateLineAndChannel) {
  ShowingCells s;
  EXPECT_FALSE(DateLineCheck(s));  // blanks read as 0
  // One digit is enough to leave the date line. The missing second digit is caught at the commit,
  // which the single-digit cases of RefusedCommitsMoveThePointer show on the screen.
  s.date = {'1', ' '};
  EXPECT_TRUE(DateLineCheck(s));
  s.date = {'0', '0'};
  EXPECT_FALSE(DateLineCheck(s));
  s.date = {'3', '9'};
  EXPECT_TRUE(DateLineCheck(s));

  s.channel = {'A', ' '};
  // A lone character moves to the second cell and a blank takes the first. Two characters fill
  // both cells and stay as they are.
  RightJustifyChannel(s);
  EXPECT_EQ(std::string(s.channel.begin(), s.channel.end()), " A");
  s.channel = {'A', 'B'};
  RightJustifyChannel(s);
  EXPECT_EQ(std::string(s.channel.begin(), s.channel.end()), "AB");
}

// ---- The screen ----

TEST(ShowtimeEntryScreen, FirstDrawInTwentyFourHourTime) {
  FormRun f(Mil);
  f.Run();  // no keys: the script ends at the first wait
  const Harness& h = f.h;
  EXPECT_NE(h.Text(2).find("OPERATION:  ADDING ███"), std::string::npos);
  EXPECT_EQ(h.Text(6), "Title: STAR TREK");
  EXPECT_EQ(h.Text(8), "Showtimes (so far):");
  EXPECT_EQ(h.Text(12),
            std::string(12, ' ') + "Use up/down arrows to highlight desired line(s) below.");
  EXPECT_EQ(h.Text(14), "► Channel:     (optional; any 1 or 2 characters)");
  EXPECT_EQ(h.Text(16), "     Date:     (2 digits  01 - 39)");
  EXPECT_EQ(h.Text(18), "     Time:       (4 digits  0000 - 2359)");
  EXPECT_EQ(h.Text(22),
            "  Add above to showtime data: press SPACEBAR to enter ANOTHER SHOWTIME for");
  EXPECT_EQ(h.Text(23), "        this title or 'RETURN' for NEW TITLE");
  EXPECT_EQ(h.Text(25), "");

  EXPECT_EQ(h.At(12, 13).fg, 3);  // SchemeCyan
  EXPECT_EQ(h.At(6, 1).fg, 7);
  EXPECT_EQ(h.At(6, 1).bg, 1);
  EXPECT_EQ(h.At(14, 1).fg, 30);  // the pointer
  EXPECT_EQ(h.At(14, 3).fg, 15);
  EXPECT_EQ(h.At(16, 6).fg, 7);
  EXPECT_EQ(h.At(18, 6).fg, 7);
  EXPECT_EQ(h.At(22, 3).fg, 2);
  EXPECT_EQ(h.At(23, 9).fg, 2);
  // The cells: dark on grey, the one under the cursor blinking.
  EXPECT_EQ(h.At(14, 12), (Cell{' ', 17, 7}));
  // The cell next to the cursor has the same colours without the blink: foreground 17 is 1 with 16
  // added for blinking.
  EXPECT_EQ(h.At(14, 13), (Cell{' ', 1, 7}));
  for (int col : {12, 13}) EXPECT_EQ(h.At(16, col), (Cell{' ', 1, 7}));
  for (int col : {12, 13, 14, 15}) EXPECT_EQ(h.At(18, col), (Cell{' ', 1, 7})) << col;
  // The column after the last time cell has the normal screen colours, which proves that the field
  // ends after four cells and that no suffix cell is drawn in 24-hour time.
  EXPECT_EQ(h.At(18, 16), (Cell{' ', 7, 1}));
}

TEST(ShowtimeEntryScreen, FirstDrawInTwelveHourTime) {
  FormRun f(Civ);
  f.Run();
  const Harness& h = f.h;
  EXPECT_EQ(h.Text(18), "     Time:   :   p  (4 digits  01:00 - 12:59) plus a, p, m, or n");
  for (int col : {12, 13, 15, 16}) EXPECT_EQ(h.At(18, col), (Cell{' ', 1, 7})) << col;
  EXPECT_EQ(h.At(18, 18), (Cell{'p', 1, 7}));
  // The colon and the blank before the suffix are drawn in the normal colours because they are not
  // cells; the cursor has to step over both.
  EXPECT_EQ(h.At(18, 14), (Cell{':', 7, 1}));
  EXPECT_EQ(h.At(18, 17), (Cell{' ', 7, 1}));
}

TEST(ShowtimeEntryScreen, MonochromeSchemeColours) {
  FormRun f(Mil);
  // The scheme is set after the mode and before Run, as the colours are chosen while the form is
  // drawn.
  f.h.program.scheme = MonochromeScheme;
  f.Run();
  EXPECT_EQ(f.h.At(14, 12), (Cell{' ', 16, 7}));  // black blinking on grey
  EXPECT_EQ(f.h.At(14, 13), (Cell{' ', 0, 7}));
  EXPECT_EQ(f.h.At(6, 1).bg, 0);
  EXPECT_EQ(f.h.At(12, 13).fg, 7);
}

TEST(ShowtimeEntryScreen, MovingThePointerRedrawsBothLines) {
  FormRun f(Mil);
  Keys(f.h, {key::Up, key::Down, key::Down});  // to line 4, back to 1, on to 2
  f.Run();
  const Harness& h = f.h;
  EXPECT_EQ(f.PointerLine(), 2);
  // The line that was left must lose both its pointer and its bright label, 15 going back to 7.
  // The closing line goes back to its own colour 2 instead, so redrawing every line alike would
  // break the check on row 22.
  EXPECT_EQ(h.At(14, 1).ch, ' ');
  EXPECT_EQ(h.At(14, 3).fg, 7);
  EXPECT_EQ(h.At(16, 1), (Cell{16, 30, 1}));
  EXPECT_EQ(h.At(16, 6).fg, 15);
  EXPECT_EQ(h.At(22, 3).fg, 2);  // line 4 after it was left: SchemeGreen
  EXPECT_EQ(h.At(22, 1).ch, ' ');
  EXPECT_EQ(h.At(14, 12), (Cell{' ', 1, 7}));  // the cursor left line 1
  EXPECT_EQ(h.At(16, 12), (Cell{' ', 17, 7}));
  EXPECT_EQ(h.beeps(), 0);
}

TEST(ShowtimeEntryScreen, TwoShowingsInTwentyFourHourTime) {
  FormRun f(Mil);
  // A line that is filled moves the pointer on by itself: 12 completes the date and 0800 the time,
  // which leads to the closing line where Space commits. Down is needed only to leave a channel
  // that is not full.
  Keys(f.h, {"5", key::Down, "12", "0800", key::Space, key::Down, "12", "1930", key::Return});
  f.Run();
  ASSERT_TRUE(f.returned);
  EXPECT_EQ(f.result.end, ShowtimeEntryEnd::Finished);
  // Each token is preceded by one blank, the first one included. The second showing has no
  // channel, so its token is just date and time.
  EXPECT_EQ(f.result.showtimeList, " 5120800 121930");
  EXPECT_EQ(f.h.beeps(), 0);
  f.h.disk.CloseAll();
  EXPECT_EQ(f.h.ReadFile("CURRFIL"), "");  // Add writes the record handed back
}

TEST(ShowtimeEntryScreen, AfterSpaceTheListIsShownAndTheFormStartsAgain) {
  FormRun f(Mil);
  Keys(f.h, {"5", key::Down, "12", "0800", key::Space});
  f.Run();
  const Harness& h = f.h;
  EXPECT_EQ(h.Text(8), "Showtimes (so far):  5120800");
  EXPECT_EQ(f.PointerLine(), 1);
  EXPECT_EQ(h.At(22, 3).fg, 2);
  EXPECT_EQ(h.At(14, 3).fg, 15);
  EXPECT_EQ(f.Cells(14, {12, 13}), "  ");
  EXPECT_EQ(f.Cells(16, {12, 13}), "  ");
  EXPECT_EQ(f.Cells(18, {12, 13, 14, 15}), "    ");
  EXPECT_EQ(h.At(14, 12).fg, 17);
}

TEST(ShowtimeEntryScreen, TwelveHourTimesAreStoredInTwentyFourHours) {
  struct Case {
    const char* typed;  // four digits and the suffix
    const char* list;
  };
  const std::vector<Case> cases = {
      {"0730p", " 051930"}, {"1200m", " 050000"}, {"1200n", " 051200"}, {"1230a", " 050030"},
      {"1230p", " 051230"}, {"1159a", " 051159"}, {"0730P", " 051930"}, {"1200N", " 051200"},
  };
  // The channel stays blank and the date is 05, so each list is a blank, 05 and the converted
  // time: 0730p gives 1930 and 1230a gives 0030. The fifth key fills the suffix cell and brings up
  // the closing line for Return.
  for (const Case& c : cases) {
    FormRun f(Civ);
    Keys(f.h, {key::Down, "05", c.typed, key::Return});
    f.Run();
    ASSERT_TRUE(f.returned) << c.typed;
    EXPECT_EQ(f.result.showtimeList, c.list) << c.typed;
    EXPECT_EQ(f.h.beeps(), 0) << c.typed;
  }
}

// Right tests the value already in the cell as if it had just been typed. The p passes at 07:30
// and the pointer moves on to the closing line, but at 12:00 the same key is refused, as the table
// of refused keys shows.
TEST(ShowtimeEntryScreen, TheSuffixCellKeepsItsStartValueWithRightArrow) {
  FormRun f(Civ);
  Keys(f.h, {key::Down, "05", "0730", key::Right, key::Return});
  f.Run();
  EXPECT_EQ(f.result.showtimeList, " 051930");
}

// The cells of a line of the form: its row and the columns of its cells.
struct LineCells {
  int row;
  std::vector<int> cols;
};
const LineCells ChannelCells{14, {12, 13}};
const LineCells DateCells{16, {12, 13}};
const LineCells MilitaryTimeCells{18, {12, 13, 14, 15}};
const LineCells CivilianTimeCells{18, {12, 13, 15, 16, 18}};  // hh:mm and the suffix

struct RefusedCase {
  const char* what;
  int mode;
  std::vector<std::string> keys;
  // Counts the beeps of the whole key sequence, not just those of the last key.
  int beeps;
  LineCells line;     // the line the keys end on
  const char* cells;  // what its cells hold afterwards
  int cursorCol;      // the blinking cell
};

TEST(ShowtimeEntryScreen, RefusedKeysBeepAndStoreNothing) {
  // A key that fails the test of its cell changes neither cell nor cursor: in 24 the 2 stays and
  // the cursor waits in column 13. A date of 00 differs, since each 0 passes by itself and the
  // line is refused. Both digits then stand, the cursor stays on the second, and trying to leave
  // with Up beeps again.
  const std::vector<RefusedCase> cases = {
      {.what = "date first digit 4",
       .mode = Mil,
       .keys = {key::Down, "4"},
       .beeps = 1,
       .line = DateCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "date blank",
       .mode = Mil,
       .keys = {key::Down, " "},
       .beeps = 1,
       .line = DateCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "date letter",
       .mode = Mil,
       .keys = {key::Down, "x"},
       .beeps = 1,
       .line = DateCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "date backspace",
       .mode = Mil,
       .keys = {key::Down, key::Backspace},
       .beeps = 1,
       .line = DateCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "date Home",
       .mode = Mil,
       .keys = {key::Down, key::Home},
       .beeps = 1,
       .line = DateCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "date right over a blank",
       .mode = Mil,
       .keys = {key::Down, key::Right},
       .beeps = 1,
       .line = DateCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "date right at the second cell",
       .mode = Mil,
       .keys = {key::Down, "1", key::Right},
       .beeps = 1,
       .line = DateCells,
       .cells = "1 ",
       .cursorCol = 13},
      {.what = "date second cell blank",
       .mode = Mil,
       .keys = {key::Down, "1", " "},
       .beeps = 1,
       .line = DateCells,
       .cells = "1 ",
       .cursorCol = 13},
      {.what = "date 00 stays on the second cell",
       .mode = Mil,
       .keys = {key::Down, "00"},
       .beeps = 1,
       .line = DateCells,
       .cells = "00",
       .cursorCol = 13},
      {.what = "date blank date cannot be left",
       .mode = Mil,
       .keys = {key::Down, key::Down},
       .beeps = 1,
       .line = DateCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "date 00 cannot be left",
       .mode = Mil,
       .keys = {key::Down, "00", key::Up},
       .beeps = 2,
       .line = DateCells,
       .cells = "00",
       .cursorCol = 13},
      {.what = "military hour 3",
       .mode = Mil,
       .keys = {key::Down, "01", "3"},
       .beeps = 1,
       .line = MilitaryTimeCells,
       .cells = "    ",
       .cursorCol = 12},
      {.what = "military hour 24",
       .mode = Mil,
       .keys = {key::Down, "01", "24"},
       .beeps = 1,
       .line = MilitaryTimeCells,
       .cells = "2   ",
       .cursorCol = 13},
      {.what = "military minute 6",
       .mode = Mil,
       .keys = {key::Down, "01", "086"},
       .beeps = 1,
       .line = MilitaryTimeCells,
       .cells = "08  ",
       .cursorCol = 14},
      {.what = "military backspace",
       .mode = Mil,
       .keys = {key::Down, "01", "0", key::Backspace},
       .beeps = 1,
       .line = MilitaryTimeCells,
       .cells = "0   ",
       .cursorCol = 13},
      {.what = "military right over a blank",
       .mode = Mil,
       .keys = {key::Down, "01", key::Right},
       .beeps = 1,
       .line = MilitaryTimeCells,
       .cells = "    ",
       .cursorCol = 12},
      {.what = "military incomplete time cannot be left",
       .mode = Mil,
       .keys = {key::Down, "01", "08", key::Down},
       .beeps = 1,
       .line = MilitaryTimeCells,
       .cells = "08  ",
       .cursorCol = 14},
      {.what = "civilian hour 2",
       .mode = Civ,
       .keys = {key::Down, "01", "2"},
       .beeps = 1,
       .line = CivilianTimeCells,
       .cells = "    p",
       .cursorCol = 12},
      {.what = "civilian hour 13",
       .mode = Civ,
       .keys = {key::Down, "01", "13"},
       .beeps = 1,
       .line = CivilianTimeCells,
       .cells = "1   p",
       .cursorCol = 13},
      {.what = "civilian hour 00",
       .mode = Civ,
       .keys = {key::Down, "01", "00"},
       .beeps = 1,
       .line = CivilianTimeCells,
       .cells = "0   p",
       .cursorCol = 13},
      {.what = "civilian suffix x",
       .mode = Civ,
       .keys = {key::Down, "01", "0730x"},
       .beeps = 1,
       .line = CivilianTimeCells,
       .cells = "0730p",
       .cursorCol = 18},
      {.what = "civilian suffix m away from 12:00",
       .mode = Civ,
       .keys = {key::Down, "01", "0730m"},
       .beeps = 1,
       .line = CivilianTimeCells,
       .cells = "0730p",
       .cursorCol = 18},
      {.what = "civilian suffix a at 12:00",
       .mode = Civ,
       .keys = {key::Down, "01", "1200a"},
       .beeps = 1,
       .line = CivilianTimeCells,
       .cells = "1200p",
       .cursorCol = 18},
      {.what = "civilian right over p at 12:00",
       .mode = Civ,
       .keys = {key::Down, "01", "1200", key::Right},
       .beeps = 1,
       .line = CivilianTimeCells,
       .cells = "1200p",
       .cursorCol = 18},
      {.what = "channel backspace",
       .mode = Mil,
       .keys = {"A", key::Backspace},
       .beeps = 1,
       .line = ChannelCells,
       .cells = "A ",
       .cursorCol = 13},
      {.what = "channel extended key",
       .mode = Mil,
       .keys = {key::Del},
       .beeps = 1,
       .line = ChannelCells,
       .cells = "  ",
       .cursorCol = 12},
      {.what = "channel line feed",
       .mode = Mil,
       .keys = {"\n"},
       .beeps = 1,
       .line = ChannelCells,
       .cells = "  ",
       .cursorCol = 12},
  };
  for (const RefusedCase& c : cases) {
    FormRun f(c.mode);
    for (const std::string& k : c.keys) {
      // The same split between extended keys and typed text as in Keys, which takes an initializer
      // list and so cannot be given this vector.
      if (!k.empty() && k[0] == '\0') {
        f.h.Press(k);
      } else {
        f.h.Type(k);
      }
    }
    // The script ends while the form still waits for a key, so the screen is seen just as the last
    // key left it.
    f.Run();
    EXPECT_EQ(f.h.beeps(), c.beeps) << c.what;
    std::string cells;
    for (int col : c.line.cols) cells.push_back(static_cast<char>(f.h.At(c.line.row, col).ch));
    EXPECT_EQ(cells, c.cells) << c.what;
    // Foreground 17 marks the blinking cell, which is the only sign of the cursor's place on the
    // screen.
    EXPECT_EQ(f.h.At(c.line.row, c.cursorCol).fg, 17) << c.what;
    EXPECT_EQ(f.PointerLine(), c.line.row == 14 ? 1 : c.line.row == 16 ? 2 : 3) << c.what;
  }
}

TEST(ShowtimeEntryScreen, CursorMovesAcrossTheCellsAndStepsOverTheColon) {
  FormRun f(Civ);
  Keys(f.h, {key::Down, "01", "07", key::Left, key::Left, key::Left, key::Right, key::Right});
  f.Run();
  // Left from 15 to 13 to 12, once more stays; Right tests 0 then 7 and reaches 15.
  EXPECT_EQ(f.h.At(18, 15).fg, 17);
  // The other four cells must be steady, or an earlier cursor position was not redrawn. The suffix
  // cell in column 18 counts too, although the cursor has not been there.
  for (int col : {12, 13, 16, 18}) EXPECT_EQ(f.h.At(18, col).fg, 1) << col;
  EXPECT_EQ(f.h.beeps(), 0);
}

// Typing 1200 leaves the starting p in the suffix cell, so Down finds noon without m or n. The
// pointer stays on the time line and the message appears in row 25.
TEST(ShowtimeEntryScreen, TwelveOClockNeedsMOrN) {
  FormRun f(Civ);
  Keys(f.h, {key::Down, "01", "1200", key::Down});
  f.Run();
  EXPECT_EQ(f.h.beeps(), 1);
  EXPECT_EQ(f.PointerLine(), 3);
  EXPECT_EQ(f.h.Text(25), "A time of 12:00 must be used with a suffix of M or N.");
}

TEST(ShowtimeEntryScreen, TheTwelveOClockMessageStaysUntilTheScreenIsCleared) {
  FormRun f(Civ);
  // Return is refused and puts up the message, n then completes the line, and Space commits 12:00
  // noon as 011200. Neither the accepted suffix nor the fresh form removes the message from row
  // 25.
  Keys(f.h, {key::Down, "01", "1200", key::Return, "n", key::Space});
  f.Run();
  EXPECT_EQ(f.h.beeps(), 1);
  EXPECT_EQ(f.h.Text(8), "Showtimes (so far):  011200");
  EXPECT_EQ(f.h.Text(25), "A time of 12:00 must be used with a suffix of M or N.");
}

TEST(ShowtimeEntryScreen, ChannelIsRightJustified) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    const char* cells;
    const char* list;
  };
  // The cells are what the screen shows, the list what is stored: " 7" on the screen becomes 7 in
  // the token. The last list is written as two literals because a hex escape takes in every hex
  // digit after it, so the 051930 would otherwise become part of the character code.
  const std::vector<Case> cases = {
      {"one character, Down", {"7", key::Down}, " 7", " 7051930"},
      {"one character, Return", {"7", key::Return}, " 7", " 7051930"},
      {"one character, Right", {"7", key::Right}, " 7", " 7051930"},
      {"one character then a blank", {"7 "}, " 7", " 7051930"},
      {"one character, Up round the form", {"7", key::Up, key::Down, key::Down}, " 7", " 7051930"},
      {"two characters", {"AB"}, "AB", " AB051930"},
      {"digits", {"12"}, "12", " 12051930"},
      {"blank then a character", {" K"}, " K", " K051930"},
      {"two blanks", {"  "}, "  ", " 051930"},
      {"nothing", {key::Down}, "  ", " 051930"},
      {"code page 437 character",
       {"\x82", key::Down},
       " \x82",
       " \x82"
       "051930"},
  };
  for (const Case& c : cases) {
    FormRun f(Mil);
    for (const std::string& k : c.keys) {
      if (!k.empty() && k[0] == '\0') {
        f.h.Press(k);
      } else {
        f.h.Type(k);
      }
    }
    // Every case must have left the channel line by now, with the pointer on the date. These
    // digits then fill date and time and bring the pointer to the closing line.
    f.h.Type("05");
    f.h.Type("1930");
    bool looked = false;
    f.h.console.onWait = [&](int) {
      if (f.PointerLine() == 4 && f.h.console.Pending() == 1) {
        looked = true;
        EXPECT_EQ(f.Cells(14, {12, 13}), c.cells) << c.what;
      }
    };
    f.h.Press(key::Return);
    f.Run();
    ASSERT_TRUE(f.returned) << c.what;
    // The check of the cells sits inside the hook. If the hook's condition were not met, that
    // check would be skipped unnoticed, so the test also insists that it ran.
    EXPECT_TRUE(looked) << c.what;
    EXPECT_EQ(f.result.showtimeList, c.list) << c.what;
    EXPECT_EQ(f.h.beeps(), 0) << c.what;
  }
}

TEST(ShowtimeEntryScreen, RefusedCommitsMoveThePointer) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int pointer;
  };
  const std::vector<Case> cases = {
      {"empty fields, SPACE", {key::Up, key::Space}, 1},
      {"empty fields, RETURN", {key::Up, key::Return}, 1},
      {"time missing", {key::Down, "1", key::Up, key::Up, key::Return}, 1},
      {"single-digit date", {key::Down, "1", key::Down, "0800", key::Space}, 3},
      {"single-digit date, RETURN", {key::Down, "1", key::Down, "0800", key::Return}, 3},
  };
  for (const Case& c : cases) {
    FormRun f(Mil);
    for (const std::string& k : c.keys) {
      if (!k.empty() && k[0] == '\0') {
        f.h.Press(k);
      } else {
        f.h.Type(k);
      }
    }
    f.Run();
    // A refused Return must not end the form, so the script runs out with the form still waiting.
    EXPECT_FALSE(f.returned) << c.what;
    EXPECT_EQ(f.h.beeps(), 1) << c.what;
    EXPECT_EQ(f.PointerLine(), c.pointer) << c.what;
    EXPECT_EQ(f.h.Text(8), "Showtimes (so far):") << c.what;
  }
}

TEST(ShowtimeEntryScreen, TheClosingLineIgnoresOtherKeys) {
  FormRun f(Mil);
  // Up from the first line goes round to the closing line. Backspace and Home beep on the date
  // line, but here they do nothing at all.
  Keys(f.h, {key::Up, "x", key::Left, key::Backspace, key::Home});
  f.Run();
  EXPECT_EQ(f.h.beeps(), 0);
  EXPECT_EQ(f.PointerLine(), 4);
}

TEST(ShowtimeEntryScreen, EscAfterSeveralShowingsWritesNothing) {
  FormRun f(Mil);
  // Two showings are committed and a third is half typed when ESC comes. ESC drops the committed
  // ones too, so the list handed back is empty.
  Keys(f.h, {key::Down, "12", "0800", key::Space, key::Down, "13", "0900", key::Space, "AB", "14",
             "10", key::Esc});
  f.Run();
  ASSERT_TRUE(f.returned);
  EXPECT_EQ(f.result.end, ShowtimeEntryEnd::Abandoned);
  EXPECT_EQ(f.result.showtimeList, "");
  f.h.disk.CloseAll();
  EXPECT_EQ(f.h.ReadFile("CURRFIL"), "");
}

// Twenty showings of channel AB on date 12 at 08:00 to 08:19: 20 tokens of 9 characters with
// their blanks, the most the list can hold.
std::string TwentyShowings(FormRun& f, const std::string& last) {
  // Only queues the keys and builds the list the form should arrive at, so it must be called
  // before Run. No arrow keys are needed, because each field is filled completely and moves the
  // pointer on.
  std::string list;
  for (int i = 0; i < 20; ++i) {
    // Pads the minute to two digits, 7 giving 07, because the time line is not complete with fewer
    // than four.
    const std::string mm = (i < 10 ? "0" : "") + std::to_string(i);
    Keys(f.h, {"AB", "12", "08" + mm, i == 19 ? last : key::Space});
    list += " AB1208" + mm;
  }
  return list;
}

TEST(ShowtimeEntryScreen, TheTwentiethShowingIsWrittenAtOnce) {
  // Space and Return must act alike on the 20th showing: neither a fresh form nor a plain finish
  // may follow once the list is full.
  for (const std::string& last : {key::Space, key::Return}) {
    FormRun f(Mil);
    const std::string list = TwentyShowings(f, last);
    ASSERT_EQ(list.size(), 180u);
    bool waitedOnNotice = false;
    f.h.console.onWait = [&](int taken) {
      // This 180 counts keys taken: 9 for each showing, made up of 2, 2, 4 and the closing key. It
      // equals the length of the list only because a token with its blank also has 9 characters,
      // so a change to the keys has to be followed here.
      if (taken != 180) return;  // the key after the 20th showing: the notice waits
      waitedOnNotice = true;
      // Read while the notice still waits, this shows that the record, title line and list line,
      // is in the file before any key answers the notice.
      EXPECT_EQ(f.h.ReadFile("CURRFIL"), "STAR TREK\r\n" + list + "\r\n");
      EXPECT_EQ(f.h.beeps(), 1);
    };
    f.h.Press("x");
    f.Run();
    ASSERT_TRUE(f.returned);
    EXPECT_TRUE(waitedOnNotice);
    // Written tells the caller that the record is already in the file, whereas Finished leaves the
    // writing to it. Mixing them up would store the title twice or not at all.
    EXPECT_EQ(f.result.end, ShowtimeEntryEnd::Written);
    EXPECT_EQ(f.result.showtimeList, list);
    const Harness& h = f.h;
    // The label with its blank takes 20 columns, so row 8 has room for 60 characters of the list,
    // row 9 takes the next 80 and row 10 the last 40.
    EXPECT_EQ(h.Text(8), "Showtimes (so far): " + list.substr(0, 60));
    EXPECT_EQ(h.Text(9), list.substr(60, 80));
    EXPECT_EQ(h.Text(10), list.substr(140));
    // The lines of the form are cleared, those below the notice as well, while the title and the
    // list stay above it.
    EXPECT_EQ(h.Text(12), "");
    EXPECT_EQ(h.Text(14), "");
    EXPECT_EQ(h.Text(16),
              std::string(11, ' ') + "You have input the maximum number of showtimes per title.");
    EXPECT_EQ(h.Text(18),
              "    To input more, enter the title another time.  Press any key to continue.");
    EXPECT_EQ(h.At(16, 12).fg, 14);
    EXPECT_EQ(h.At(18, 5).fg, 14);
    EXPECT_EQ(h.Text(22), "");
    EXPECT_EQ(h.Text(23), "");
  }
}

TEST(ShowtimeEntryScreen, AFailingWriteOfTheTwentiethShowingEndsTheProgram) {
  FormRun f(Mil);
  TwentyShowings(f, key::Space);
  // The failure has to be set before Run, since the write happens in the middle of the script,
  // right after the 20th showing.
  f.h.files.Fail(FileCall::Write, "CURRFIL");
  f.Run();
  // The program ends inside the form, so control does not come back to the caller and the exit
  // code is found in status rather than in result.
  EXPECT_FALSE(f.returned);
  EXPECT_EQ(f.status, ExitFailure);
  EXPECT_EQ(f.h.Text(25),
            "Problem at line 3200 .  Contact program author with this error message.");
  EXPECT_EQ(f.h.ReadFile("CURRFIL"), "");
}

}  // namespace
}  // namespace kdl::test
