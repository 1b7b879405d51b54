// CURRFIL rolled on to a later month: showings before its 1st dropped, later ones lowered by the
// days between the two 1sts, records emptied by the roll removed, the rest kept byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/MonthRoll.h"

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
    int days;  // from the 1st of the present month to the 1st of the new one, counted by hand
    std::string data;
    std::string expected;  // "" when the record is removed
  };
  const std::vector<Case> cases = {
      // January has 31 days, in a common year and a leap year alike.
      {"January to February 2027: 31 is the last of January, 32 becomes 01, 39 becomes 08", 31,
       " 5012030 5312359 5320000 5392359", " 5010000 5082359"},
      {"January to February 2028", 31, " A1310800 A1320800", " A1010800"},
      {"February 2027 to March: 29 becomes 01", 28, " 5282100 5292100 5392100", " 5012100 5112100"},
      {"February 2028 (leap) to March: 29 is February's, 30 becomes 01", 29,
       " 5292100 5302100 5392100", " 5012100 5102100"},
      {"April to May: 30 is April's, 31 becomes 01", 30, " 5300700 5310700", " 5010700"},
      {"December 2026 to January 2027: 32 becomes 01", 31, " 12311800 12321800 12391800",
       " 12011800 12081800"},
      {"January to March 2027, two months at once: nothing is left", 59, " 5010100 5390100", ""},
      {"a channel of digits, two letters and none keep theirs", 31, " 12332010 AB332359 320100",
       " 12022010 AB022359 010100"},
      {"the order of the tokens and the blanks before them are kept", 31,
       "  5350100   5330100 5010100  ", "  5040100   5020100  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = RollShowings({{"TITLE", c.data}}, c.days);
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
