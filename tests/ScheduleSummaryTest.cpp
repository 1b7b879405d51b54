// The channel summary: its order, its rows, the note for an eleventh channel, and the summary
// that is left out when no showtime names a channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "schedule/ChannelSummaries.h"

namespace kdl::test {
namespace {

std::vector<std::string> SortedIds(const std::vector<std::string>& met) {
  ChannelTable table;
  for (size_t i = 0; i < met.size(); ++i) table.entries[i].id = met[i];
  std::vector<std::string> ids;
  for (const auto& e : SortedChannels(table)) {
    if (!e.id.empty()) ids.push_back(e.id);
  }
  return ids;
}

TEST(ChannelSummary, Order) {
  EXPECT_EQ(SortedIds({"12", "5", "A"}), (std::vector<std::string>{" 5", " A", "12"}));
  // Blanks before digits, digits before capitals, capitals before small letters, and codes
  // above 127 last.
  EXPECT_EQ(SortedIds({"ab", "b", "\x81", "AB", "B", "1a", "7", "Z9"}),
            (std::vector<std::string>{" 7", " B", " b", " \x81", "1a", "AB", "Z9", "ab"}));
  // The counts go with their channel.
  ChannelTable table;
  table.entries[0] = ChannelEntry{"12", 1, 2, 3};
  table.entries[1] = ChannelEntry{"5", 4, 5, 6};
  const auto sorted = SortedChannels(table);
  EXPECT_TRUE(sorted[7].id.empty());  // empty entries first
  EXPECT_EQ(sorted[8].id, " 5");
  EXPECT_EQ(sorted[8].showingsInFile, 5);
  EXPECT_EQ(sorted[9].id, "12");
  EXPECT_EQ(sorted[9].scenesInSchedule, 3);
}

TEST(ChannelSummary, RowDigitsEndAtColumns29And45And61) {
  const std::string row = ChannelSummaryRow(ChannelEntry{" 7", 1, 4, 1234});
  EXPECT_EQ(row, std::string(11, ' ') + " 7" + std::string(15, ' ') + "1" + std::string(15, ' ') +
                     "4" + std::string(12, ' ') + "1234");
  EXPECT_EQ(row.size(), 61u);
  EXPECT_EQ(row[28], '1');
  EXPECT_EQ(row[44], '4');
  EXPECT_EQ(row[60], '4');
}

// A title on each of eleven channels: the table keeps ten.
std::string ElevenChannels() {
  return Records({{"T",
                   " 1010800 2010800 3010800 4010800 5010800 6010800 7010800 8010800 "
                   "9010800 A010800 B010800"}});
}

TEST(ChannelSummary, AnEleventhChannelAddsTheNote) {
  Harness h;
  h.WriteFile("CURRFIL", ElevenChannels());
  h.WriteFile("LIBFIL", "");
  Keys keys = SetupKeys({.hardCopy = true, .start = "02", .end = "02"});
  keys.push_back(key::Space);
  EXPECT_EQ(RunSchedule(h, keys), std::nullopt);
  std::vector<std::string> want = {"\f", std::string(31, ' ') + "CHANNEL SUMMARIES", "",
                                   std::string(ChannelSummaryHeading1),
                                   std::string(ChannelSummaryHeading2)};
  for (const char* id : {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", " A"}) {
    want.push_back(ChannelSummaryRow(ChannelEntry{id, 1, 1, 0}));
  }
  want.push_back("");
  want.push_back(std::string(ChannelSummaryNote));
  EXPECT_EQ(LinesOf(h.printer.output), want);
  // The same on the screen, the closing prompt two lines below.
  EXPECT_EQ(h.Text(24), std::string(24, ' ') + " Press any key to return to menu.");
  EXPECT_EQ(h.Text(23), "");
  EXPECT_EQ(h.Text(22), "");
  EXPECT_EQ(h.Text(21), std::string(ChannelSummaryNote));
  EXPECT_EQ(h.Text(20), "");
  EXPECT_EQ(h.Text(19), std::string(11, ' ') + " A" + std::string(15, ' ') + "1" +
                            std::string(15, ' ') + "1" + std::string(15, ' ') + "0");
  EXPECT_EQ(h.At(21, 8).fg, 7);
}

TEST(ChannelSummary, NoChannelNoSummary) {
  Harness h;
  h.WriteFile("CURRFIL", Records({{"T", " 010800 020800"}}));
  h.WriteFile("LIBFIL", "");
  Keys keys = SetupKeys({.hardCopy = true});
  keys.push_back(key::Space);
  EXPECT_EQ(RunSchedule(h, keys), std::nullopt);
  EXPECT_EQ(h.printer.output.find("CHANNEL SUMMARIES"), std::string::npos);
  EXPECT_EQ(h.printer.output.find('\f'), std::string::npos);
  EXPECT_EQ(h.Screen().find("CHANNEL SUMMARIES"), std::string::npos);
  // Date 2's heading on row 19 and its showing on row 20, a blank line, the closing prompt.
  EXPECT_EQ(h.Text(19), std::string(13, ' ') + "2   THURSDAY");
  EXPECT_EQ(h.Text(20), " 8:00am      T");
  EXPECT_EQ(h.Text(21), "");
  EXPECT_EQ(h.Text(22), "");
  EXPECT_EQ(h.Text(23), std::string(24, ' ') + " Press any key to return to menu.");
  EXPECT_EQ(h.beeps(), 1);  // the closing beep of a printed schedule
}

TEST(ChannelSummary, CountsOfTheFileAndScenesOfTheRange) {
  // Channel 7: a title with four showings (one inside the range), a second title with one.
  Harness h;
  h.WriteFile("CURRFIL",
              Records({{"A", " 7010800 7020800 7030800 7040800"}, {"B", " 7050800 12060800"}}));
  h.WriteFile("LIBFIL", Records({{"A", "at 0.10 and 0.20"}, {"B", "at 0.30"}}));
  Keys keys = SetupKeys({.hardCopy = true, .start = "02", .end = "02"});
  keys.push_back(key::Space);
  RunSchedule(h, keys);
  const auto lines = LinesOf(h.printer.output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], ChannelSummaryRow(ChannelEntry{" 7", 2, 5, 2}));
  EXPECT_EQ(lines[lines.size() - 1], ChannelSummaryRow(ChannelEntry{"12", 1, 1, 0}));
}

}  // namespace
}  // namespace kdl::test
