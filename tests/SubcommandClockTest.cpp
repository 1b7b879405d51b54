// The one clock of the subcommands: every one takes today's date and the current month alike,
// from SOURCE_DATE_EPOCH when it is set; a zone given with --tz only converts a listing's times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "harness/CommandRun.h"
#include "harness/Harness.h"

namespace kdl::test {
namespace {

// SOURCE_DATE_EPOCH and TZ as they were before the test, put back after it.
class SubcommandClock : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < 2; ++i) {
      if (const char* value = std::getenv(Names[i])) saved_[i] = value;
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < 2; ++i) {
      if (saved_[i]) {
        setenv(Names[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(Names[i]);
      }
    }
    tzset();
  }
  static void Set(const char* epoch, const char* tz) {
    setenv("SOURCE_DATE_EPOCH", epoch, 1);
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  static constexpr const char* Names[2] = {"SOURCE_DATE_EPOCH", "TZ"};
  std::optional<std::string> saved_[2];
};

constexpr const char* Listing =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
    "<programme start=\"20260930233000 +0000\" channel=\"5\"><title>News</title></programme>\n"
    "</tv>\n";

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(SubcommandClock, EverySubcommandTakesTheMonthOfSourceDateEpoch) {
  // 2026-09-21 14:13:20 UTC, a Monday: the month is 2026-09 whatever the zone.
  for (const char* tz : {"UTC", "America/New_York", "Europe/London"}) {
    SCOPED_TRACE(tz);
    Harness h;
    h.WriteFile("CURRFIL", Records({{"NEWS", " 5011900"}}));
    h.WriteFile("LIBFIL", Records({{"NEWS", "The news."}}));
    h.WriteFile("listing.xml", Listing);
    Set("1790000000", tz);
    const CommandRun import = RunKdl({"import-xmltv", "--dry-run", "listing.xml"});
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_TRUE(Holds(import.out, "Date 01 is 2026-09-01, a TUESDAY: choose TUE")) << import.out;
    const CommandRun schedule = RunKdl({"schedule"});
    EXPECT_EQ(schedule.status, 0) << schedule.err;
    EXPECT_TRUE(Holds(schedule.out, "VIEWING SCHEDULE                09-21-2026\n"))
        << schedule.out;
    EXPECT_TRUE(Holds(schedule.out, "-- 1   TUESDAY --")) << schedule.out;
    const CommandRun ical = RunKdl({"export-ical"});
    EXPECT_EQ(ical.status, 0) << ical.err;
    EXPECT_TRUE(Holds(ical.out, "UID:202609-5011900-")) << ical.out;
    EXPECT_TRUE(Holds(ical.out, "DTSTAMP:20260921T141320Z\r\nDTSTART:20260901T190000\r\n"))
        << ical.out;
  }
}

TEST_F(SubcommandClock, TheMonthIsTodaysInTzNotInTheListingsZone) {
  // 2026-09-30 23:30 UTC: in London (--tz) it is 1 October 00:30 already, but the month stays
  // September, the month of the UTC date, for the import as for the others. The listing's
  // showing at that instant is London's 00:30 on date 31 of September, 1 October (whose UID
  // is made of its own day, 1 October).
  Harness h;
  h.WriteFile("CURRFIL", Records({{"NEWS", " 5011900"}}));
  h.WriteFile("LIBFIL", Records({{"NEWS", "The news."}}));
  h.WriteFile("listing.xml", Listing);
  Set("1790811000", "UTC");
  const CommandRun import = RunKdl({"import-xmltv", "--tz", "Europe/London", "listing.xml"});
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_TRUE(Holds(import.out, "Date 01 is 2026-09-01, a TUESDAY")) << import.out;
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records({{"NEWS", " 5011900 5310030"}}));
  Set("1790811000", "Europe/London");
  const CommandRun schedule = RunKdl({"schedule", "--to", "31"});
  EXPECT_TRUE(Holds(schedule.out, "09-30-2026\n")) << schedule.out;
  EXPECT_TRUE(Holds(schedule.out, "-- 31   THURSDAY --")) << schedule.out;
  const CommandRun ical = RunKdl({"export-ical"});
  EXPECT_TRUE(Holds(ical.out, "UID:202610-5010030-")) << ical.out;
  EXPECT_TRUE(Holds(ical.out, "DTSTART:20261001T003000\r\n")) << ical.out;
}

TEST_F(SubcommandClock, ABadSourceDateEpochIsAWrongCommandLineForEverySubcommand) {
  Harness h;
  h.WriteFile("CURRFIL", Records({{"NEWS", " 5011900"}}));
  h.WriteFile("listing.xml", Listing);
  for (const char* epoch : {"soon", "-5", "1790000000x", "253402300800"}) {
    SCOPED_TRACE(epoch);
    Set(epoch, "UTC");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"import-xmltv", "listing.xml"}, {"schedule"}, {"export-ical"}}) {
      const CommandRun run = RunKdl(args);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("KDL " + args[0] + ": SOURCE_DATE_EPOCH is not a number of " +
                                  "seconds: " + epoch + " (usage: KDL " + args[0],
                              0),
                0u)
          << run.err;
    }
  }
  // The import does not need today when it is given the month.
  Set("soon", "UTC");
  EXPECT_EQ(RunKdl({"import-xmltv", "--month=2026-09", "--dry-run", "listing.xml"}).status, 0);
}

}  // namespace
}  // namespace kdl::test
