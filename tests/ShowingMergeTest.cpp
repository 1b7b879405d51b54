// New showings merged into CURRFIL's records: appended to the title's last record while it has
// room, the rest in new records at the end; nothing given twice; other records untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ShowingMerge.h"

namespace kdl::test {
namespace {

using cli::MergeShowings;
using cli::NewShowing;
using Records = std::vector<TitleRecord>;

// Records as "title|data" lines, which a failure shows readably.
std::vector<std::string> Lines(const Records& records) {
  // Blanks in titles and data stay in the joined line, so a merge that trimmed "  A " or dropped
  // the trailing blanks of an untouched record would show up as a difference.
  std::vector<std::string> lines;
  for (const TitleRecord& r : records) lines.push_back(r.title + "|" + r.data);
  return lines;
}

// " 501hh00" tokens of channel 5 on date 01, hours from `first` on.
std::string Tokens(int first, int count) {
  std::string data;
  // The padding keeps every token at seven characters, eight with its blank. Tokens(0, 20) is
  // therefore 160 characters, far below the 254 limit, so only the limit of 20 showings can stop
  // an append in the cases that use it.
  for (int h = first; h < first + count; ++h) {
    data += " 501" + std::string(h < 10 ? "0" : "") + std::to_string(h) + "00";
  }
  return data;
}

TEST(ShowingMerge, AppendsToTheLastRecordThenStartsNewOnes) {
  // The rows are filled by position, so the order of the members matters. In each row added,
  // present and again sum to the number of showings given: the row with repeats gives six, 1
  // added, 2 present and 3 given again.
  struct Case {
    const char* what;
    Records current;
    std::vector<NewShowing> showings;
    Records expected;
    int added, present, changed, added_records;
    int again = 0;  // given more than once, beyond the first
  };
  // The blanks use up length without adding showings, so the length limit decides and not the
  // count. Each append costs 8: 237 + 8 + 8 = 253 still fits, and a third would make 261, past
  // 254.
  const std::string x230 = std::string(230, ' ') + "5010000";  // 237 characters, one token
  // In the first row A's tokens leave sorted by date, then time, then channel: 5011900 has date
  // 01, and AB020900 precedes B2020900 at the same date and time. An append adds one blank and the
  // token to the data as it stands, so "  9010100  " ends up with three blanks before 9010200.
  const std::vector<Case> cases = {
      {"into an empty file, in date and time order, then by channel",
       {},
       {{"A", "B2020900"}, {"A", "5011900"}, {"A", "AB020900"}, {"B", "7010100"}},
       {{"A", " 5011900 AB020900 B2020900"}, {"B", " 7010100"}},
       4,
       0,
       0,
       2},
      {"the last record of the title gets the new tokens; others stay as they are",
       {{"A", " 5010100"}, {"B", "  9010100  "}, {"A", "5010200"}},
       {{"A", "5010300"}, {"B", "9010200"}},
       {{"A", " 5010100"}, {"B", "  9010100   9010200"}, {"A", "5010200 5010300"}},
       2,
       0,
       2,
       0},
      {"a title with blanks around it is the same title",
       {{"  A ", " 5010100"}},
       {{"A", "5010200"}},
       {{"  A ", " 5010100 5010200"}},
       1,
       0,
       1,
       0},
      {"tokens the title has, in any of its records, or given twice, are not added; those given "
       "again are counted apart, even where the title had them",
       {{"A", " 5010100 5010200"}, {"A", " 6010100"}},
       {{"A", "5010100"},
        {"A", "6010100"},
        {"A", "7010100"},
        {"A", "7010100"},
        {"A", "5010100"},
        {"A", "7010100"}},
       {{"A", " 5010100 5010200"}, {"A", " 6010100 7010100"}},
       1,
       2,
       1,
       0,
       3},
      {"the same token for two titles is no duplicate",
       {{"A", " 5010100"}},
       {{"A", "5010100"}, {"B", "5010100"}},
       {{"A", " 5010100"}, {"B", " 5010100"}},
       1,
       1,
       0,
       1},
      {"the 20th showing fills the record, the 21st starts a new one at the end",
       {{"A", Tokens(0, 19)}, {"Z", ""}},
       {{"A", "5012000"}, {"A", "5012100"}},
       {{"A", Tokens(0, 19) + " 5012000"}, {"Z", ""}, {"A", " 5012100"}},
       2,
       0,
       1,
       1},
      {"a full record is left alone",
       {{"A", Tokens(0, 20)}},
       {{"A", "5012100"}},
       {{"A", Tokens(0, 20)}, {"A", " 5012100"}},
       1,
       0,
       0,
       1},
      {"a data line of 254 characters at most",
       {{"A", x230}},
       {{"A", "5020100"}, {"A", "5020200"}},
       {
           {"A", x230 + " 5020100 5020200"},
       },
       2,
       0,
       1,
       0},
      {"a token that would pass 254 characters goes into a new record",
       {{"A", x230 + " 5020100 5020200"}},
       {{"A", "5020300"}},
       {{"A", x230 + " 5020100 5020200"}, {"A", " 5020300"}},
       1,
       0,
       0,
       1},
      {"a record that fails the showtime check is not touched",
       {{"A", " 5010100 BAD"}},
       {{"A", "5010200"}, {"A", "5010100"}},
       {{"A", " 5010100 BAD"}, {"A", " 5010200"}},
       1,
       1,
       0,
       1},
      {"41 new showings make three new records of 20, 20 and 1", {}, {}, {}, 41, 0, 0, 3},
  };
  // Each case is copied because the last one gets its showings and expected records inside the
  // loop, while the table itself is const.
  for (Case c : cases) {
    // The count 41 is the marker for the built case; another row that adds 41 would have its own
    // data overwritten here.
    if (c.added == 41) {  // the last case is built here
      for (int d = 1; d <= 41; ++d) {
        c.showings.push_back(
            {"A", "5" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "0100"});
      }
      std::string data[3];
      // The division picks the record: d from 1 to 20 goes to data[0], 21 to 40 to data[1], and 41
      // alone to data[2].
      for (int d = 1; d <= 41; ++d) data[(d - 1) / 20] += " " + c.showings[d - 1].token;
      c.expected = {{"A", data[0]}, {"A", data[1]}, {"A", data[2]}};
    }
    const cli::MergeResult r = MergeShowings(c.current, c.showings);
    EXPECT_EQ(Lines(r.records), Lines(c.expected)) << c.what;
    EXPECT_EQ(r.added, c.added) << c.what;
    EXPECT_EQ(r.alreadyPresent, c.present) << c.what;
    EXPECT_EQ(r.givenAgain, c.again) << c.what;
    // Only records that were there before count as changed. When the 20th showing fills one record
    // and the 21st opens another, the result is 1 changed and 1 new.
    EXPECT_EQ(r.changedRecords, c.changed) << c.what;
    EXPECT_EQ(r.newRecords, c.added_records) << c.what;
  }
}

}  // namespace
}  // namespace kdl::test
