// CURRFIL rolled on to a later month: showings before its 1st dropped, later ones lowered by the
// days between the two 1sts, records emptied by the roll removed, the rest kept byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/MonthRoll.h"
#include "records/Calendar.h"

namespace kdl::test {
namespace {

using cli::RollShowings;
using Records = std::vector<TitleRecord>;

std::vector<std::string> Lines(const Records& records) {
  std::vector<std::string> lines;
  for (const TitleRecord& r : records) lines.push_back(r.title + "|" + r.data);
  return lines;
}

TEST(MonthRoll, DropsThePastAndLowersTheRest) {
  struct Case {
    const char* what;
    YearMonth from, to;
    int days;  // from the 1st of `from` to the 1st of `to`, counted by hand
    std::string data;
    std::string expected;  // "" when the record is removed
  };
  // Every case has a showing on date 01 and on date 39, and one each side of the new 1st.
  const std::vector<Case> cases = {
      {"January to February 2027: 31 is the last of January, 32 becomes 01, 39 becomes 08",
       {2027, 1},
       {2027, 2},
       31,
       " 5012030 5312359 5320000 5392359",
       " 5010000 5082359"},
      {"January to February 2028, a leap year: the same 31 days",
       {2028, 1},
       {2028, 2},
       31,
       " A010800 A310800 A320800 A390800",
       " A010800 A080800"},
      {"February 2027 to March: 29 becomes 01",
       {2027, 2},
       {2027, 3},
       28,
       " 5012100 5282100 5292100 5392100",
       " 5012100 5112100"},
      {"February 2028 (leap) to March: 29 is February's, 30 becomes 01",
       {2028, 2},
       {2028, 3},
       29,
       " 5012100 5292100 5302100 5392100",
       " 5012100 5102100"},
      {"April to May, a 30-day month: 30 is April's, 31 becomes 01",
       {2027, 4},
       {2027, 5},
       30,
       " 5010700 5300700 5310700 5390700",
       " 5010700 5090700"},
      {"December 2026 to January 2027: 32 becomes 01",
       {2026, 12},
       {2027, 1},
       31,
       " 12011800 12311800 12321800 12391800",
       " 12011800 12081800"},
      {"January to March 2027, two months at once: nothing is left",
       {2027, 1},
       {2027, 3},
       59,
       " 5010100 5390100",
       ""},
      {"a channel of digits, two letters and none keep theirs",
       {2027, 1},
       {2027, 2},
       31,
       " 12332010 AB332359 320100 5010000 5390000",
       " 12022010 AB022359 010100 5080000"},
      {"the order of the tokens and the blanks before them are kept",
       {2027, 1},
       {2027, 2},
       31,
       "  5350100   5330100 5010100  ",
       "  5040100   5020100  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(DaysBetween(c.from, c.to), c.days);
    const auto result =
        RollShowings({{"TITLE", c.data}}, static_cast<int>(DaysBetween(c.from, c.to)));
    if (c.expected.empty()) {
      EXPECT_TRUE(result.records.empty()) << Lines(result.records)[0];
      EXPECT_EQ(result.removedRecords, 1);
    } else {
      EXPECT_EQ(Lines(result.records), std::vector<std::string>{"TITLE|" + c.expected});
      EXPECT_EQ(result.removedRecords, 0);
    }
  }
}

TEST(MonthRoll, CountsAndKeepsWhatItDoesNotChange) {
  const Records current = {
      {"OLD FILM", " 5100800 5201400"},                 // all of January: removed
      {"KEPT BY HAND", ""},                             // no showings: stays
      {"-", " 5020000"},                                // the page break rolls like any title
      {"BAD LINE", " 5010800 XX99"},                    // fails the check: kept as it is
      {"NEW WEEK", " 5312000 5322000 5332000"},         // 1 dropped, 2 moved
      {"  LONG  ", std::string(300, ' ') + "7350800"},  // another program's long line
  };
  const auto result = RollShowings(current, 31);
  EXPECT_EQ(Lines(result.records), (std::vector<std::string>{
                                       "KEPT BY HAND|",
                                       "BAD LINE| 5010800 XX99",
                                       "NEW WEEK| 5012000 5022000",
                                       "  LONG  |" + std::string(300, ' ') + "7040800",
                                   }));
  EXPECT_EQ(result.dropped, 4);
  EXPECT_EQ(result.moved, 3);
  EXPECT_EQ(result.removedRecords, 2);
  EXPECT_EQ(result.badRecords, std::vector<size_t>{3});
}

TEST(MonthRoll, AFileHoldsShowingsWhenAnyLineHasAToken) {
  EXPECT_FALSE(cli::HoldsShowings({}));
  EXPECT_FALSE(cli::HoldsShowings({{"A", ""}, {"B", "   "}}));
  EXPECT_TRUE(cli::HoldsShowings({{"A", ""}, {"B", " 5010800"}}));
  EXPECT_TRUE(cli::HoldsShowings({{"B", " NOT A TOKEN"}}));
}

}  // namespace
}  // namespace kdl::test
