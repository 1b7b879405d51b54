// KDL schedule and KDL export-ical read CURRFIL's dates in its month: MONTH's, else the current
// month; a --month other than MONTH's refused, a month that has ended noted, a damaged MONTH
// named; and a roll committed while CURRFIL was read is noticed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/MonthRules.h"
#include "harness/CommandRun.h"
#include "harness/Harness.h"
#include "records/Calendar.h"

namespace kdl::test {
namespace {

// 10 February 2027, 12:00 UTC.
constexpr const char* February10 = "1802260800";

// The date is set through the environment, replacing any value there, and stays set after the run.
// The middle of the month keeps the current month February 2027 in every time zone.
CommandRun RunOn10February(std::vector<std::string> words) {
  setenv("SOURCE_DATE_EPOCH", February10, 1);
  return RunKdl(std::move(words));
}

// Casablanca on date 03 at 20:00: 3 January is a Sunday, 3 February a Wednesday, 3 April a
// Saturday.
const std::string Currfil = "CASABLANCA\r\n 5032000\r\n";

// Both commands go through the same table, so they must agree on the month, the exit status and
// the message; only the way the month shows in their output differs.
TEST(MonthReaders, TheMonthOfTheDates) {
  struct Case {
    const char* what;
    const char* month;  // MONTH, or nullptr
    std::vector<std::string> args;
    int status;
    // Left empty where the status is not 0, since the output must then be empty and no day is
    // looked for.
    std::string day;   // the schedule's heading of date 03, or the calendar's DTSTART
    // Empty means that standard error must be empty too. Otherwise only the start is compared, so
    // a note ending in "(usage: " leaves the usage text open.
    std::string note;  // on standard error, after "KDL NAME: "
  };
  const std::string ended = "note: CURRFIL holds 2027-01, which has ended; KDL roll moves it on";
  // The limit of 9999-11 comes from date 39: counted from 1 December 9999 it is 8 January 10000, a
  // year of five digits.
  const std::vector<Case> cases = {
      {"no MONTH: the current month", nullptr, {}, 0, "20270203", ""},
      {"no MONTH: --month", nullptr, {"--month=2027-04"}, 0, "20270403", ""},
      {"MONTH's month", "2027-04", {}, 0, "20270403", ""},
      {"--month the same as MONTH's", "2027-04", {"--month", "2027-04"}, 0, "20270403", ""},
      {"a MONTH that has ended: noted, and read as it is", "2027-01", {}, 0, "20270103", ended},
      {"another --month than MONTH's",
       "2027-04",
       {"--month=2027-02"},
       2,
       "",
       "--month 2027-02 is not the month of CURRFIL, 2027-04 (in MONTH): leave --month out "
       "(usage: "},
      {"a --month after 9999-11",
       nullptr,
       {"--month=9999-12"},
       2,
       "",
       "--month 9999-12 is after 9999-11, the last month whose dates 01 to 39 KDL can count "
       "(usage: "},
      {"MONTH after 9999-11",
       "9999-12",
       {},
       2,
       "",
       "MONTH holds 9999-12, after 9999-11, the last month whose dates 01 to 39 KDL can count"},
      {"a damaged MONTH",
       "2027/03",
       {},
       1,
       "",
       "MONTH does not hold a month: write the month of CURRFIL's date 01 as one line YYYY-MM "
       "into it, or remove it if that month is not known"},
  };
  // The schedule's heading has no month or year, so the weekday alone shows which month was used.
  // A day added to the cases with status 0 needs its heading here, and a weekday that no other
  // month has.
  const std::vector<std::pair<std::string, std::string>> headings = {
      {"20270103", "-- 3   SUNDAY --"},
      {"20270203", "-- 3   WEDNESDAY --"},
      {"20270403", "-- 3   SATURDAY --"}};
  for (const std::string command : {"schedule", "export-ical"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(command + ": " + c.what);
      Harness h;
      h.WriteFile("CURRFIL", Currfil);
      h.WriteFile("LIBFIL", "");
      if (c.month) h.WriteFile("MONTH", std::string(c.month) + "\n");
      std::vector<std::string> words = c.args;
      words.insert(words.begin(), command);
      const CommandRun r = RunOn10February(words);
      EXPECT_EQ(r.status, c.status) << r.err;
      const std::string name = "KDL " + command + ": ";
      if (c.note.empty()) {
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_EQ(r.err.rfind(name + c.note, 0), 0u) << r.err;
        // The first line end must be the last character.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
      }
      if (c.status != 0) {
        EXPECT_EQ(r.out, "");
      } else if (command == "schedule") {
        std::string heading;
        for (const auto& [day, text] : headings) {
          if (day == c.day) heading = text;
        }
        EXPECT_NE(r.out.find(heading), std::string::npos) << r.out;
      } else {
        // The showing " 5032000" is channel 5, date 03, time 2000, hence T200000 on the third of
        // the month.
        EXPECT_NE(r.out.find("DTSTART:" + c.day + "T200000"), std::string::npos) << r.out;
      }
      // Checked after refused runs as well: neither command may change CURRFIL.
      EXPECT_EQ(h.ReadFile("CURRFIL"), Currfil);
    }
  }
}

TEST(MonthReaders, ARollWhileCurrfilIsReadIsNoticed) {
  Harness h;
  h.WriteFile("CURRFIL", Currfil);
  h.WriteFile("MONTH", "2027-01\n");
  const CurrfilMonth before = ReadCurrfilMonth(RealFileSystem());
  EXPECT_FALSE(cli::MonthMovedMeanwhile(RealFileSystem(), before));
  h.WriteFile("MONTH", "2027-02\n");
  EXPECT_TRUE(cli::MonthMovedMeanwhile(RealFileSystem(), before));
  // A MONTH that is gone differs from the 2027-01 read before, just as a later month does.
  ASSERT_EQ(remove("MONTH"), 0);
  EXPECT_TRUE(cli::MonthMovedMeanwhile(RealFileSystem(), before));
  // With no MONTH at either reading nothing has moved.
  EXPECT_FALSE(cli::MonthMovedMeanwhile(RealFileSystem(), ReadCurrfilMonth(RealFileSystem())));
}

}  // namespace
}  // namespace kdl::test
