// The channels in use, counted one way: the schedule's summary and the import's note both count
// a title's showings up to its first bad token (and no more than 20 of them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScheduleTestSupport.h"
#include "harness/CommandRun.h"
#include "harness/Harness.h"

namespace kdl::test {
namespace {

// Showings on channels 0 to 8, and on 9 as well.
constexpr const char* Nine =
    " 0010100 1010100 2010100 3010100 4010100 5010100 6010100 7010100 "
    "8010100";
constexpr const char* Ten =
    " 0010100 1010100 2010100 3010100 4010100 5010100 6010100 7010100 "
    "8010100 9010100";

// Twenty showings without a channel, at 10:10 to 10:29 on date 02.
std::string TwentyWithoutChannel() {
  std::string data;
  for (int i = 10; i < 30; ++i) data += " 0210" + std::to_string(i);
  return data;
}

TEST(ChannelCount, TheImportsNoteCountsAsTheScheduleDoes) {
  const struct {
    const char* name;
    std::string data;  // of a second title beside ten channels
    bool eleven;       // channel K1 counts
  } cases[] = {
      {"K1 after a bad token", " 020900 BAD K1030900", false},
      {"K1 before it", " K1030900 BAD 020900", true},
      {"K1 as the 21st token", TwentyWithoutChannel() + " K1030900", false},
      {"K1 as the 20th", TwentyWithoutChannel().substr(7) + " K1030900", true},
  };
  const std::string listing =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
      "<programme start=\"20261202100000 +0000\" channel=\"5\"><title>Ten</title></programme>\n"
      "</tv>\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.WriteFile("LIBFIL", Records({{"TEN", "Ten channels."}}));
    h.WriteFile("listing.xml", listing);
    // Beside nine channels the schedule's summary shows K1 when it counts.
    h.WriteFile("CURRFIL", Records({{"TEN", Nine}, {"SECOND", c.data}}));
    setenv("SOURCE_DATE_EPOCH", "1797953400", 1);
    const CommandRun schedule = RunKdl({"schedule", "--month=2026-12"});
    EXPECT_NE(schedule.out.find("\n            8               1               1"),
              std::string::npos)
        << schedule.out;
    EXPECT_EQ(
        schedule.out.find("\n           K1               1               1") != std::string::npos,
        c.eleven)
        << schedule.out;
    // Beside ten, the import notes an eleventh when it counts.
    h.WriteFile("CURRFIL", Records({{"TEN", Ten}, {"SECOND", c.data}}));
    const CommandRun import =
        RunKdl({"import-xmltv", "--month=2026-12", "--tz=UTC", "--dry-run", "listing.xml"});
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(import.err, c.eleven ? "KDL import-xmltv: note: CURRFIL would use 11 channels; the "
                                     "schedule's channel summary shows the first 10\n"
                                   : "");
  }
}

}  // namespace
}  // namespace kdl::test
