// Showtime tokens and lists: the token rules, the split from the right, the list rules and the
// on-screen report of ShowtimeListCheck with its marks in the editor's data display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/ShowtimeListCheck.h"
#include "records/ShowtimeSyntax.h"

namespace kdl::test {
namespace {

struct TokenCase {
  std::string token;
  bool valid;
};

TEST(ShowtimeIsValid, TokenRules) {
  const std::vector<TokenCase> cases = {
      {"120800", true},    // no channel
      {"5120800", true},   // channel 5
      {"AB120800", true},  // channel AB
      {"1200800", true},   // channel 1, date 20 at 08:00
      {"12051900", true},  // channel 12, date 05 at 19:00
      {"a\xff"
       "010000",
       true},                // any characters in the channel
      {"12080", false},      // five characters
      {"ABC120800", false},  // nine characters
      {"", false},
      {"000800", false},  // date 00
      {"010000", true},   // date 01
      {"390000", true},   // date 39
      {"400000", false},  // date 40
      {"300000", true},
      {"0A0800", false},  // date units not a digit
      {"012300", true},   // hour 23
      {"012400", false},  // hour 24
      {"013000", false},  // hour 30
      {"011900", true},   // hour 19
      {"010059", true},   // minute 59
      {"010060", false},  // minute 60
      {"01005:", false},  // ':' follows '9' in the code table
      {"01/000", false},  // '/' precedes '0'
      {"\xb0"
       "10800",
       false},              // not a digit, whatever the code page shows
      {"X 120800", false},  // a blank is never part of a token
      {" 120800", false},
      {"12080 ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowtimeIsValid(c.token), c.valid) << "'" << c.token << "'";
  }
}

TEST(ShowtimeToken, SplitFromTheRight) {
  struct Case {
    std::string token, channel;
    int key;
  };
  const std::vector<Case> cases = {
      {"120800", "", 120800},    {"5120800", "5", 120800}, {"AB120800", "AB", 120800},
      {"12051900", "12", 51900}, {"152130", "", 152130},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowtimeChannel(c.token), c.channel) << c.token;
    EXPECT_EQ(ShowtimeKey(c.token), c.key) << c.token;
  }
}

TEST(ShowtimeList, SplitAtRunsOfBlanks) {
  auto tokens = SplitShowtimeList("  5120800   AB121930 120800  ");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].token, "5120800");
  EXPECT_EQ(tokens[0].position, 3u);
  EXPECT_EQ(tokens[1].token, "AB121930");
  EXPECT_EQ(tokens[1].position, 13u);
  EXPECT_EQ(tokens[2].token, "120800");
  EXPECT_EQ(tokens[2].position, 22u);
  EXPECT_TRUE(SplitShowtimeList("").empty());
  EXPECT_TRUE(SplitShowtimeList("     ").empty());
}

std::string ValidTokens(int n) {
  std::string line;
  for (int i = 0; i < n; ++i) line += " 5120800";
  return line;
}

TEST(ShowtimeList, Results) {
  struct Case {
    const char* name;
    std::string line;
    int result;
    std::vector<int> badNumbers;
  };
  const std::vector<Case> cases = {
      {"a blank and three tokens", " 120800 5120800 AB121930", 0, {}},
      {"empty", "", 0, {}},
      {"blanks", "      ", 0, {}},
      {"twenty", ValidTokens(20), 0, {}},
      {"twenty-one", ValidTokens(21), TooManyShowtimes, {}},
      {"two written together", " 5120800AB121930", 1, {1}},
      {"bad second and fifth", "120800 X 5120800 AB121930 401200", 2, {2, 5}},
      {"bad ones before the 21st are listed", " X" + ValidTokens(20), TooManyShowtimes, {1}},
      {"a bad 21st is not looked at", ValidTokens(20) + " X", TooManyShowtimes, {}},
  };
  for (const auto& c : cases) {
    ShowtimeListFaults faults = FindShowtimeFaults(c.line);
    EXPECT_EQ(faults.result, c.result) << c.name;
    std::vector<int> numbers;
    for (const auto& b : faults.bad) numbers.push_back(b.number);
    EXPECT_EQ(numbers, c.badNumbers) << c.name;
  }
}

TEST(ShowtimeList, DataDisplayCells) {
  struct Case {
    size_t p;
    int row, col;
  };
  const std::vector<Case> cases = {{1, 12, 9},   {72, 12, 80},  {73, 13, 1},  {152, 13, 80},
                                   {153, 14, 1}, {232, 14, 80}, {233, 15, 1}, {254, 15, 22}};
  for (const auto& c : cases) {
    ScreenCell cell = DataDisplayCell(c.p);
    EXPECT_EQ(cell.row, c.row) << c.p;
    EXPECT_EQ(cell.col, c.col) << c.p;
  }
}

// A screen as the editor leaves it: blue background, something on rows 16 to 21.
void PrepareEditorScreen(Harness& h) {
  h.screen.SetColor(7, 1);
  h.screen.Clear();
  for (int row = 16; row <= 21; ++row) {
    h.screen.Locate(row, 1);
    h.screen.Print("leftover text of an earlier check");
  }
}

TEST(ShowtimeListCheck, ValidLineClearsTheReportRows) {
  Harness h;
  PrepareEditorScreen(h);
  EXPECT_TRUE(ShowtimeListCheck(h.program, h.io, " 5120800 AB121930"));
  for (int row = 16; row <= 21; ++row) {
    EXPECT_EQ(h.Text(row), "") << row;
    EXPECT_EQ(h.At(row, 1).bg, 1) << row;
  }
  EXPECT_EQ(h.beeps(), 0);
}

TEST(ShowtimeListCheck, BadShowtimesAreNumberedAndMarked) {
  Harness h;
  PrepareEditorScreen(h);
  // Token 2 "X" starts at position 8, token 5 "401200" at 27.
  const std::string line = "120800 X 5120800 AB121930 401200";
  EXPECT_FALSE(ShowtimeListCheck(h.program, h.io, line));
  EXPECT_EQ(h.Text(16), "  Syntax error(s) in showtime 2  5");
  EXPECT_EQ(h.At(16, 3).fg, 14);
  EXPECT_EQ(h.At(16, 31).fg, 14);
  EXPECT_EQ(h.At(16, 34).fg, 14);
  EXPECT_EQ(h.Text(17), "");
  EXPECT_EQ(h.Text(18), "  Showtimes must be in the form CCDDHHMM where:");
  EXPECT_EQ(h.Text(19), "      CC=channel ID (any 1 or 2 characters) (optional)");
  EXPECT_EQ(h.Text(20), "      DD=date(01-39);  HH=hour(00-23);  MM=minute(00-59)");
  EXPECT_EQ(h.Text(21), "      Showtimes must be separated by at least one space.");
  for (int row = 18; row <= 21; ++row) EXPECT_EQ(h.At(row, 7).fg, 3) << row;
  EXPECT_EQ(h.beeps(), 1);  // once, at the first bad showtime

  EXPECT_EQ(h.At(12, 16).ch, 'X');
  EXPECT_EQ(h.At(12, 16).fg, 31);
  EXPECT_EQ(h.At(12, 16).bg, 1);
  EXPECT_EQ(h.At(12, 35).ch, '4');
  EXPECT_EQ(h.At(12, 35).fg, 31);
  // Nothing else of the data display changes.
  EXPECT_EQ(h.Text(12), std::string(15, ' ') + "X" + std::string(18, ' ') + "4");
  EXPECT_EQ(h.screen.Foreground(), 7);
}

TEST(ShowtimeListCheck, BadTokenAtTheStartMarksItsSecondCharacter) {
  Harness h;
  PrepareEditorScreen(h);
  EXPECT_FALSE(ShowtimeListCheck(h.program, h.io, "XY 120800"));
  EXPECT_EQ(h.At(12, 10).ch, 'Y');
  EXPECT_EQ(h.At(12, 10).fg, 31);
  EXPECT_EQ(h.At(12, 9).fg, 7);
  EXPECT_EQ(h.Text(16), "  Syntax error(s) in showtime 1");
}

TEST(ShowtimeListCheck, MarksOnTheLaterRowsOfTheDataDisplay) {
  Harness h;
  PrepareEditorScreen(h);
  // Blanks up to position 79, a bad token at 80 (row 13, column 8), another at 240 (row 15,
  // column 8).
  std::string line = std::string(79, ' ') + "BAD" + std::string(157, ' ') + "ZZZ";
  ASSERT_EQ(line.find("ZZZ"), 239u);
  EXPECT_FALSE(ShowtimeListCheck(h.program, h.io, line));
  EXPECT_EQ(h.At(13, 8).ch, 'B');
  EXPECT_EQ(h.At(13, 8).fg, 31);
  EXPECT_EQ(h.At(15, 8).ch, 'Z');
  EXPECT_EQ(h.At(15, 8).fg, 31);
  EXPECT_EQ(h.Text(16), "  Syntax error(s) in showtime 1  2");
}

TEST(ShowtimeListCheck, TooManyShowtimesEndsTheCheck) {
  Harness h;
  PrepareEditorScreen(h);
  EXPECT_FALSE(ShowtimeListCheck(h.program, h.io, ValidTokens(21)));
  EXPECT_EQ(h.Text(16), "  Too many showtimes for this title (cannot exceed 20 ).");
  EXPECT_EQ(h.At(16, 3).fg, 14);
  for (int row = 17; row <= 21; ++row) EXPECT_EQ(h.Text(row), "") << row;
  EXPECT_EQ(h.beeps(), 1);
}

TEST(ShowtimeListCheck, TooManyAfterBadOnesLeavesNoStrayNumbers) {
  Harness h;
  PrepareEditorScreen(h);
  // Twelve bad tokens: their numbers would run past the end of the too-many message.
  std::string line;
  for (int i = 0; i < 12; ++i) line += " 000000";
  line += ValidTokens(9);
  EXPECT_FALSE(ShowtimeListCheck(h.program, h.io, line));
  EXPECT_EQ(h.Text(16), "  Too many showtimes for this title (cannot exceed 20 ).");
  EXPECT_EQ(h.Text(18), "  Showtimes must be in the form CCDDHHMM where:");
  EXPECT_EQ(h.beeps(), 2);
}

TEST(ShowtimeListCheck, RowSixteenHoldsTheFirstSixteenNumbers) {
  Harness h;
  PrepareEditorScreen(h);
  std::string line;
  for (int i = 0; i < 18; ++i) line += " 000000";
  EXPECT_FALSE(ShowtimeListCheck(h.program, h.io, line));
  std::string expected = "  Syntax error(s) in showtime 1  2  3  4  5  6  7  8  9 ";
  for (int n = 10; n <= 16; ++n) expected += " " + std::to_string(n);
  EXPECT_EQ(h.Text(16), expected);
  EXPECT_EQ(h.Text(17), "");  // no number runs on to the next row
}

}  // namespace
}  // namespace kdl::test
