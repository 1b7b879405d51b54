// The nights of a month's end through the real subcommands, with the clock fixed by
// SOURCE_DATE_EPOCH: the nightly import of a two-week listing keeps every showing at its real
// date, none twice and none of the month that has ended; the schedule and the calendar read
// CURRFIL in its month, and the calendar's UIDs stay the same across the roll. And the import's
// month rules: an earlier --month refused, a later one rolled to, a file without MONTH, an
// empty CURRFIL, a dry run, MONTH written after CURRFIL when its own write fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ImportXmltv.h"
#include "harness/CommandRun.h"
#include "harness/Harness.h"
#include "records/Calendar.h"
#include "records/ShowtimeSyntax.h"

namespace kdl::test {
namespace {

// SOURCE_DATE_EPOCH for a day at 04:30 UTC, the cron line's time.
std::string NightOf(const CalendarDate& day) {
  return std::to_string(DaysFromCivil(day) * 86400 + 4 * 3600 + 30 * 60);
}

CommandRun At(const CalendarDate& day, std::vector<std::string> words) {
  setenv("SOURCE_DATE_EPOCH", NightOf(day).c_str(), 1);
  return RunKdl(std::move(words));
}

std::string Stamp(const CalendarDate& day, int hour) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d0000 +0000", day.year, day.month, day.day,
                hour);
  return text;
}

std::string Programme(const CalendarDate& day, int hour, const std::string& title) {
  return "<programme start=\"" + Stamp(day, hour) + "\" channel=\"5\"><title>" + title +
         "</title></programme>\n";
}

// What the grabber gives on a night: Casablanca at 20:00 on each of the 14 days from that day
// on, and Psycho once, at 21:00 on 27 January, while the listing reaches it.
std::string ListingFrom(const CalendarDate& night) {
  std::string body;
  const CalendarDate psycho{2027, 1, 27};
  for (int i = 0; i < 14; ++i) {
    const CalendarDate day = CivilFromDays(DaysFromCivil(night) + i);
    body += Programme(day, 20, "Casablanca");
    if (day == psycho) body += Programme(day, 21, "Psycho");
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + body + "</tv>\n";
}

// Every token of CURRFIL by title, in file order.
std::map<std::string, std::vector<std::string>> TokensOf(const std::string& currfil) {
  std::map<std::string, std::vector<std::string>> tokens;
  std::istringstream lines(currfil);
  std::string title, data;
  while (std::getline(lines, title) && std::getline(lines, data)) {
    title.pop_back();  // the CR
    data.pop_back();
    for (const ListedShowtime& t : SplitShowtimeList(data)) tokens[title].emplace_back(t.token);
  }
  return tokens;
}

// The tokens of the showings of `title` at `hour` on the days from `first` to `last`, as dates
// of `month`.
std::vector<std::string> Expected(YearMonth month, CalendarDate first, CalendarDate last,
                                  int hour) {
  std::vector<std::string> tokens;
  for (long long d = DaysFromCivil(first); d <= DaysFromCivil(last); ++d) {
    char token[16];
    std::snprintf(token, sizeof token, "5%02lld%02d00", MonthDateOf(month, CivilFromDays(d)), hour);
    tokens.emplace_back(token);
  }
  return tokens;
}

// The UIDs of a calendar by the DTSTART of their events.
std::map<std::string, std::string> UidsByStart(const std::string& calendar) {
  std::map<std::string, std::string> uids;
  std::istringstream lines(calendar);
  std::string line, uid;
  while (std::getline(lines, line)) {
    if (line.rfind("UID:", 0) == 0) uid = line.substr(4, line.size() - 5);
    if (line.rfind("DTSTART:", 0) == 0) uids[line.substr(8, 15)] = uid;
  }
  return uids;
}

TEST(MonthNights, TheNightlyImportAcrossAMonthsEnd) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\nPSYCHO\r\nHitchcock.\r\n");
  std::map<std::string, std::string> januaryUids;
  const CalendarDate start{2027, 1, 25};
  for (long long n = DaysFromCivil(start); n <= DaysFromCivil({2027, 2, 2}); ++n) {
    const CalendarDate night = CivilFromDays(n);
    const YearMonth month = MonthOf(night);
    SCOPED_TRACE(FormatIsoDate(night));
    if (night == CalendarDate{2027, 2, 1}) {
      // Before the import, the readers see that January has ended.
      const CommandRun schedule = At(night, {"schedule", "--to", "39"});
      EXPECT_EQ(schedule.status, 0);
      EXPECT_EQ(schedule.err,
                "KDL schedule: note: CURRFIL holds 2027-01, which has ended; KDL roll moves it "
                "on\n");
      EXPECT_NE(schedule.out.find("-- 25   MONDAY --"), std::string::npos);  // January's dates
      const CommandRun ical = At(night, {"export-ical"});
      EXPECT_EQ(ical.err,
                "KDL export-ical: note: CURRFIL holds 2027-01, which has ended; KDL roll moves "
                "it on\n");
      januaryUids = UidsByStart(ical.out);
    }
    h.WriteFile("listing.xml", ListingFrom(night));
    const std::string before = h.ReadFile("CURRFIL");
    const CommandRun r = At(night, {"import-xmltv", "--tz=UTC", "listing.xml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(h.ReadFile("MONTH"), FormatYearMonth(month) + "\n");

    // Every showing of the listing that CURRFIL can hold, at its date in the month, once.
    const CalendarDate first = std::max(start, FirstOf(month));
    const CalendarDate last = std::min(CivilFromDays(n + 13), DateOfMonth(month, 39));
    std::map<std::string, std::vector<std::string>> wanted = {
        {"CASABLANCA", Expected(month, first, last, 20)}};
    if (month == YearMonth{2027, 1})
      wanted["PSYCHO"] = Expected(month, {2027, 1, 27}, {2027, 1, 27}, 21);
    EXPECT_EQ(TokensOf(h.ReadFile("CURRFIL")), wanted);

    if (night == CalendarDate{2027, 2, 1}) {
      // January's 7 Casablancas and Psycho dropped, 1 to 8 February moved, Psycho's record
      // gone; the listing's 1 to 8 February are there already, 9 to 14 are added.
      EXPECT_EQ(r.out.rfind("Rolled CURRFIL from 2027-01 to 2027-02: 8 showings dropped, 8 moved, "
                            "1 record removed\nProgrammes read:",
                            0),
                0u)
          << r.out;
      EXPECT_NE(r.out.find("Already present:                  8\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("Showings added:                   6\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("Date 01 is 2027-02-01, a MONDAY: choose MON"), std::string::npos);
      EXPECT_EQ(h.ReadFile("CURRFIL.BAK"), before);
      // The calendar's events of 1 to 8 February keep their UIDs across the roll.
      const CommandRun ical = At(night, {"export-ical"});
      EXPECT_EQ(ical.err, "");
      const std::map<std::string, std::string> now = UidsByStart(ical.out);
      int kept = 0;
      for (const auto& [when, uid] : januaryUids) {
        if (when < "20270201") continue;
        EXPECT_EQ(now.count(when) ? now.at(when) : "(none)", uid) << when;
        ++kept;
      }
      EXPECT_EQ(kept, 8);
    } else {
      EXPECT_EQ(r.out.find("Rolled"), std::string::npos) << r.out;
    }
  }
  // The same listing again changes nothing.
  const CommandRun again = At({2027, 2, 2}, {"import-xmltv", "--tz=UTC", "listing.xml"});
  EXPECT_NE(again.out.find("Showings added:                   0\n"), std::string::npos);
  EXPECT_NE(again.out.find("\nNothing to write: CURRFIL is as it was.\n"), std::string::npos)
      << again.out;

  // The schedule and the calendar read February: 1 to 15 February, nothing of January.
  const CommandRun schedule = At({2027, 2, 2}, {"schedule", "--to", "39"});
  EXPECT_EQ(schedule.err, "");
  EXPECT_NE(schedule.out.find("-- 1   MONDAY --"), std::string::npos);
  EXPECT_EQ(schedule.out.find("PSYCHO"), std::string::npos);
  const CommandRun ical = At({2027, 2, 2}, {"export-ical"});
  std::vector<std::string> starts;
  for (const auto& [when, uid] : UidsByStart(ical.out)) starts.push_back(when);
  std::vector<std::string> wanted;
  for (int day = 1; day <= 15; ++day) {
    char when[32];
    std::snprintf(when, sizeof when, "202702%02dT200000", day);
    wanted.emplace_back(when);
  }
  EXPECT_EQ(starts, wanted);
  size_t events = 0;
  for (size_t at = ical.out.find("BEGIN:VEVENT"); at != std::string::npos;
       at = ical.out.find("BEGIN:VEVENT", at + 1)) {
    ++events;
  }
  EXPECT_EQ(events, 15u);
}

}  // namespace
}  // namespace kdl::test

namespace kdl::test {
namespace {

const cli::Subcommand& ImportRow() {
  for (const cli::Subcommand& c : cli::Subcommands()) {
    if (c.name == "import-xmltv") return c;
  }
  throw std::logic_error("no import-xmltv row");
}

// The import on the harness's file system (which fails on demand), on 10 February 2027.
CommandRun ImportOn(Harness& h, std::vector<std::string> args) {
  setenv("SOURCE_DATE_EPOCH", NightOf({2027, 2, 10}).c_str(), 1);
  args.insert(args.begin(), "import-xmltv");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  cli::Streams io{out, err};
  CommandRun run;
  try {
    run.status = cli::ImportXmltvOn(h.files, argv, ImportRow(), io);
  } catch (const cli::UsageError& e) {
    err << e.what() << '\n';
    run.status = cli::ExitUsage;
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

const std::string January = "CASABLANCA\r\n 5252000 5342000\r\n";  // 25 January, 3 February

TEST(MonthImport, TheMonthOfTheImport) {
  struct Case {
    const char* what;
    std::string currfil;
    const char* month;  // MONTH, or nullptr for none
    std::vector<std::string> args;
    int status;
    std::string currfilAfter;
    const char* monthAfter;
    std::string reportStart;  // the report's first line
  };
  const std::vector<Case> cases = {
      {"MONTH's month has not ended",
       January,
       "2027-02",
       {},
       0,
       "CASABLANCA\r\n 5252000 5342000 5102000\r\n",
       "2027-02\n",
       "Programmes read:"},
      {"it has ended: rolled on to the current month first",
       January,
       "2027-01",
       {},
       0,
       "CASABLANCA\r\n 5032000 5102000\r\n",
       "2027-02\n",
       "Rolled CURRFIL from 2027-01 to 2027-02: 1 showing dropped, 1 moved, 0 records removed"},
      {"a later --month: rolled on to it first",
       January,
       "2027-01",
       {"--month=2027-02"},
       0,
       "CASABLANCA\r\n 5032000 5102000\r\n",
       "2027-02\n",
       "Rolled CURRFIL from 2027-01 to 2027-02"},
      {"an earlier --month is refused",
       January,
       "2027-02",
       {"--month=2027-01"},
       2,
       January,
       "2027-02\n",
       ""},
      {"no MONTH: --month says it",
       January,
       nullptr,
       {"--month=2027-01"},
       0,
       "CASABLANCA\r\n 5252000 5342000\r\n",
       "2027-01\n",
       "CURRFIL had no MONTH; its dates taken as 2027-01's"},
      {"no MONTH: the current month",
       January,
       nullptr,
       {},
       0,
       "CASABLANCA\r\n 5252000 5342000 5102000\r\n",
       "2027-02\n",
       "CURRFIL had no MONTH; its dates taken as 2027-02's"},
      {"no showings: any month, no roll",
       "KEPT\r\n\r\n",
       "2026-05",
       {},
       0,
       "KEPT\r\n\r\nCASABLANCA\r\n 5102000\r\n",
       "2027-02\n",
       "Programmes read:"},
      {"no showings: even an earlier --month",
       "KEPT\r\n\r\n",
       "2027-03",
       {"--month=2027-02"},
       0,
       "KEPT\r\n\r\nCASABLANCA\r\n 5102000\r\n",
       "2027-02\n",
       "Programmes read:"},
      {"a dry run tells the roll and writes nothing",
       January,
       "2027-01",
       {"--dry-run"},
       0,
       January,
       "2027-01\n",
       "Would roll CURRFIL from 2027-01 to 2027-02: 1 showing dropped, 1 moved, 0 records removed"},
      {"a month after 9999-11 in MONTH", January, "9999-12", {}, 2, January, "9999-12\n", ""},
      {"a damaged MONTH", January, "February", {}, 1, January, "February\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    h.WriteFile("CURRFIL", c.currfil);
    if (c.month) h.WriteFile("MONTH", std::string(c.month) + "\n");
    // Casablanca on 10 February at 20:00.
    h.WriteFile("listing.xml", "<tv>" + Programme({2027, 2, 10}, 20, "Casablanca") + "</tv>");
    std::vector<std::string> args = c.args;
    args.push_back("--tz=UTC");
    args.push_back("listing.xml");
    const CommandRun r = ImportOn(h, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(h.ReadFile("CURRFIL"), c.currfilAfter);
    EXPECT_EQ(h.ReadFile("MONTH"), c.monthAfter);
    EXPECT_FALSE(h.FileExists("MONTH.new"));
    EXPECT_EQ(r.out.rfind(c.reportStart, 0), 0u) << r.out;
    EXPECT_EQ(h.FileExists("CURRFIL.BAK"), c.reportStart.rfind("Rolled", 0) == 0);
    if (c.status == 2 && c.args.empty()) {
      EXPECT_EQ(r.err,
                "KDL import-xmltv: MONTH holds 9999-12, after 9999-11, the last month whose dates "
                "01 to 39 KDL can count; nothing was written\n");
    } else if (c.status == 2) {
      EXPECT_EQ(r.err,
                "--month 2027-01 is before 2027-02, the month of CURRFIL (in MONTH): its showings "
                "would be read as 2027-01's\n");
    } else if (c.status == 1) {
      EXPECT_EQ(r.err.rfind("KDL import-xmltv: MONTH does not hold a month: ", 0), 0u) << r.err;
    }
  }
}

TEST(MonthImport, MonthWrittenLaterWhenItsOwnWriteFails) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  h.WriteFile("CURRFIL", January);
  h.WriteFile("MONTH", "2027-01\n");
  h.WriteFile("listing.xml", "<tv>" + Programme({2027, 2, 10}, 20, "Casablanca") + "</tv>");
  // CURRFIL is in place when MONTH's rename fails: the note stands for MONTH.
  h.files.Fail(FileCall::Rename, "MONTH", 1, false, ENOSPC);
  CommandRun r = ImportOn(h, {"--tz=UTC", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "KDL import-xmltv: warning: CURRFIL is written, MONTH not yet (cannot replace MONTH: No "
      "space left on device): MONTH.new holds 2027-02 for it until the next KDL that writes "
      "here completes it\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5032000 5102000\r\n");
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-01\n");
  EXPECT_TRUE(h.FileExists("MONTH.new"));
  // A reader takes February already; the next import completes the note and adds nothing.
  setenv("SOURCE_DATE_EPOCH", NightOf({2027, 2, 10}).c_str(), 1);
  const CommandRun schedule = RunKdl({"schedule"});
  EXPECT_EQ(schedule.err, "");
  EXPECT_NE(schedule.out.find("-- 3   WEDNESDAY --"), std::string::npos);  // 3 February
  r = ImportOn(h, {"--tz=UTC", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Rolled"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Already present:                  1\n"), std::string::npos) << r.out;
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-02\n");
  EXPECT_FALSE(h.FileExists("MONTH.new"));
}

}  // namespace
}  // namespace kdl::test
