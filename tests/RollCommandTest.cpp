// KDL roll: CURRFIL moved on to a later month, its report, CURRFIL.BAK and MONTH; the months it
// refuses, what it has nothing to do for, the lock, a failing write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/RollCommand.h"
#include "harness/CommandRun.h"
#include "harness/Harness.h"
#include "platform/files/DirectoryLock.h"

namespace kdl::test {
namespace {

// 10 February 2027, 12:00 UTC: the current month is 2027-02.
constexpr const char* February10 = "1802260800";

// SOURCE_DATE_EPOCH stands in for the clock, so a roll without --month aims at 2027-02 on whatever
// day the tests run. The callers pass only the options, since the word "roll" is put in front
// here.
CommandRun Roll(std::vector<std::string> args) {
  setenv("SOURCE_DATE_EPOCH", February10, 1);
  args.insert(args.begin(), "roll");
  return RunKdl(std::move(args));
}

// In a showing the second and third digits are the date, counted from the first of the file's
// month and running on past its end. January has 31 days, so 5322000 is 1 February and becomes
// 5012000. The four dropped are 5100800, 5201400, 5020000 and 5312000, and the records left with
// no showings by that, OLD FILM and the page break, go too.
const std::string January =
    "OLD FILM\r\n 5100800 5201400\r\n"           // all of January: removed
    "KEPT BY HAND\r\n\r\n"                       // no showings: stays
    "-\r\n 5020000\r\n"                          // the page break rolls like any title
    "BAD LINE\r\n 5010800 XX99\r\n"              // fails the check: kept as it is
    "NEW WEEK\r\n 5312000 5322000 5332000\r\n";  // 31 January dropped, 1 and 2 February moved

// The expected line for every successful roll to February here, whether it is a dry run, a real
// one or one with nothing to move.
const std::string FirstOfFebruary =
    "Date 01 is 2027-02-01, a MONDAY: choose MON on the schedule's setup screen.\n";
// The number counts the records of the file as it was read, from 1: BAD LINE is the fourth,
// although two records before it are removed. It is a warning on the error stream, and the status
// stays 0.
const std::string BadLineWarning =
    "KDL roll: warning: CURRFIL record 4 (BAD LINE) has showtimes that fail the check: kept as it "
    "is, its dates not moved\n";

// The rolls build on each other: each one starts from the CURRFIL, MONTH and CURRFIL.BAK that the
// one before it left, so their order matters.
TEST(RollCommand, OnToTheCurrentMonth) {
  Harness h;
  h.WriteFile("CURRFIL", January);
  h.WriteFile("MONTH", "2027-01\n");
  // A dry run reports and changes nothing, and takes no lock.
  CommandRun r = Roll({"--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Would roll CURRFIL from 2027-01 to 2027-02: 4 showings dropped, 2 moved, 2 records "
            "removed; nothing written\n" +
                FirstOfFebruary);
  EXPECT_EQ(r.err, BadLineWarning);
  EXPECT_EQ(h.ReadFile("CURRFIL"), January);
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-01\n");
  EXPECT_FALSE(h.FileExists("CURRFIL.BAK"));
  EXPECT_FALSE(h.FileExists("KDL.LCK"));

  r = Roll({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Rolled CURRFIL from 2027-01 to 2027-02: 4 showings dropped, 2 moved, 2 records "
            "removed\n" +
                FirstOfFebruary);
  EXPECT_EQ(r.err, BadLineWarning);
  // BAD LINE keeps even 5010800, which is well formed and would be dropped in another record: one
  // bad showtime holds back the whole record, and nothing in it enters the counts.
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "KEPT BY HAND\r\n\r\nBAD LINE\r\n 5010800 XX99\r\nNEW WEEK\r\n 5012000 5022000\r\n");
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-02\n");
  EXPECT_EQ(h.ReadFile("CURRFIL.BAK"), January);
  // MONTH.new is the temporary that a replaced title file is written to before its rename, so
  // finding it here would mean the replacement did not finish.
  EXPECT_FALSE(h.FileExists("MONTH.new"));

  // Once more: the same month, nothing to do; the backup stays as it was.
  r = Roll({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CURRFIL is in 2027-02 already: nothing to roll\n" + FirstOfFebruary);
  // A second backup would have put the rolled file over the January one, and the showings that
  // were dropped would be lost.
  EXPECT_EQ(h.ReadFile("CURRFIL.BAK"), January);

  // Two months on: nothing is left of the showings.
  r = Roll({"--month=2027-04"});
  // February and March make 59 days, so the dates 01 and 02 left in NEW WEEK both fall before 1
  // April. The record loses its last showings and is removed, while KEPT BY HAND, which had none
  // to lose, stays.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Rolled CURRFIL from 2027-02 to 2027-04: 2 showings dropped, 0 moved, 1 "
                        "record removed\nDate 01 is 2027-04-01, a THURSDAY",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "KEPT BY HAND\r\n\r\nBAD LINE\r\n 5010800 XX99\r\n");
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-04\n");
}

TEST(RollCommand, RecordsItDoesNotChangeKeepTheirBytes) {
  // Line ends of LF alone, a long line (of blanks: no showings), and the end-of-file mark that
  // closes the file.
  const std::string longNotes(300, ' ');
  const std::string before = "KEPT\n" + longNotes +
                             "\n"
                             "OLD\r\n 5100800\r\n"
                             "BAD\n 5010800 XX99\n"
                             "NEW\n 5322000\n"
                             "LAST\r\n\r\n\x1a";
  Harness h;
  h.WriteFile("CURRFIL", before);
  h.WriteFile("MONTH", "2027-01\n");
  const CommandRun r = Roll({});
  EXPECT_EQ(r.status, 0) << r.err;
  // Only NEW had a date moved (32 - 31 = 01), so only NEW is written afresh, and its LF line ends
  // become CRLF. The others are copied byte for byte, and the end-of-file mark is still last.
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "KEPT\n" + longNotes + "\nBAD\n 5010800 XX99\nNEW\r\n 5012000\r\nLAST\r\n\r\n\x1a");
  EXPECT_EQ(h.ReadFile("CURRFIL.BAK"), before);
}

TEST(RollCommand, TheMonthsItRefuses) {
  struct Case {
    const char* what;
    // nullptr leaves the file out altogether, which is a different case from a MONTH whose
    // contents are wrong.
    const char* month;  // MONTH, or nullptr
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string usage =
      " (usage: KDL roll [--month YYYY-MM] [--from-month YYYY-MM] [--dry-run])\n";
  // Status 2 is for months and arguments that cannot be used, 1 for a MONTH that cannot be read as
  // a month. The limit comes from dates running to 39: in 9999-11 date 39 is 9 December 9999, but
  // in 9999-12 it would be 8 January 10000, a year of five digits. Where a message names --month
  // 2027-02 without the option being given, that is the current month.
  const std::vector<Case> cases = {
      {"showings without MONTH or --from-month",
       nullptr,
       {},
       2,
       "CURRFIL holds showings and there is no MONTH to say their month: give --from-month, the "
       "month of CURRFIL's date 01" +
           usage},
      {"--from-month other than MONTH's",
       "2027-01",
       {"--from-month=2026-12"},
       2,
       "--from-month 2026-12 is not the month of CURRFIL, 2027-01 (in MONTH): leave --from-month "
       "out" +
           usage},
      {"a month before CURRFIL's",
       "2027-01",
       {"--month", "2026-12"},
       2,
       "--month 2026-12 is before 2027-01, the month of CURRFIL: a roll only moves CURRFIL on to a "
       "later month" +
           usage},
      {"before --from-month",
       nullptr,
       {"--from-month=2027-03"},
       2,
       "--month 2027-02 is before 2027-03, the month of CURRFIL: a roll only moves CURRFIL on to a "
       "later month" +
           usage},
      {"a month after 9999-11",
       "2027-01",
       {"--month=9999-12"},
       2,
       "--month 9999-12 is after 9999-11, the last month whose dates 01 to 39 KDL can count" +
           usage},
      {"a --from-month after 9999-11",
       nullptr,
       {"--from-month=10000-01"},
       2,
       "--from-month takes a month as YYYY-MM, not '10000-01'" + usage},
      {"MONTH after 9999-11",
       "9999-12",
       {},
       2,
       "MONTH holds 9999-12, after 9999-11, the last month whose dates 01 to 39 KDL can count; "
       "nothing was written\n"},
      {"a damaged MONTH",
       "2027-1",
       {},
       1,
       "MONTH does not hold a month: write the month of CURRFIL's date 01 as one line YYYY-MM "
       "into it, or remove it if that month is not known; nothing was written\n"},
      {"an operand", "2027-01", {"CURRFIL"}, 2, "unexpected argument 'CURRFIL'" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WriteFile("CURRFIL", January);
    if (c.month) h.WriteFile("MONTH", std::string(c.month) + "\n");
    const CommandRun r = Roll(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "KDL roll: " + c.message);
    // A refusal comes before the first write: CURRFIL keeps its bytes, no backup appears, and a
    // MONTH that was not there is not created.
    EXPECT_EQ(h.ReadFile("CURRFIL"), January);
    EXPECT_EQ(h.FileExists("MONTH"), c.month != nullptr);
    EXPECT_FALSE(h.FileExists("CURRFIL.BAK"));
  }
}

TEST(RollCommand, AFileWithoutMonthOrShowings) {
  Harness h;
  h.WriteFile("CURRFIL", January);
  // --from-month says the month of a file from before MONTH.
  CommandRun r = Roll({"--from-month", "2027-01"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Only the start is compared; the rest of the report is checked in full by the first test.
  EXPECT_EQ(r.out.rfind("CURRFIL had no MONTH; its dates taken as 2027-01's\nRolled CURRFIL from "
                        "2027-01 to 2027-02: 4 showings dropped",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-02\n");

  // Already in the month: only MONTH is written.
  h.WriteFile("CURRFIL", January);
  ASSERT_EQ(remove("MONTH"), 0);
  r = Roll({"--from-month", "2027-02"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CURRFIL is in 2027-02 already: nothing to roll, and MONTH is written now\n" +
                       FirstOfFebruary);
  // These dates are now taken as February's, so none of them moves, although the same bytes lost
  // four showings when they were January's.
  EXPECT_EQ(h.ReadFile("CURRFIL"), January);
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-02\n");

  // No showings: any month, MONTH written; a missing CURRFIL is one without showings.
  for (const char* currfil : {"KEPT BY HAND\r\n   \r\n", ""}) {
    Harness empty;
    if (*currfil != '\0') empty.WriteFile("CURRFIL", currfil);
    // May is later than the current month, a step back that is refused when there are showings.
    // Without any there are no dates to go wrong, so MONTH may go back to 2027-02.
    empty.WriteFile("MONTH", "2027-05\n");
    r = Roll({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CURRFIL holds no showings, so it takes any month: MONTH says 2027-02 now\n" +
                         FirstOfFebruary);
    EXPECT_EQ(empty.ReadFile("MONTH"), "2027-02\n");
    EXPECT_EQ(empty.FileExists("CURRFIL"), *currfil != '\0');
    EXPECT_FALSE(empty.FileExists("CURRFIL.BAK"));
  }
}

TEST(RollCommand, TheLockAndAFailingWrite) {
  Harness h;
  h.WriteFile("CURRFIL", January);
  h.WriteFile("MONTH", "2027-01\n");
  {
    // Held only to the end of this block: the failing write below has to get past the lock to
    // reach its status 1 instead of 4.
    DirectoryLock other;
    ASSERT_EQ(other.Take(), DirectoryLock::Outcome::Taken);
    CommandRun r = Roll({});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.rfind("KDL roll: KDL is already running in this directory", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" Nothing was written.\n"), std::string::npos) << r.err;
    EXPECT_EQ(Roll({"--dry-run"}).status, 0);  // takes no lock
    EXPECT_EQ(h.ReadFile("CURRFIL"), January);
    EXPECT_EQ(h.ReadFile("MONTH"), "2027-01\n");
  }

  // CURRFIL.BAK cannot be written: nothing is rolled.
  const cli::Subcommand* row = nullptr;
  // RunRollOn is called directly because it accepts the file system, which lets the test hand it
  // the one that fails. It also needs the roll's own row of the subcommand table, looked up here
  // by name.
  for (const cli::Subcommand& c : cli::Subcommands()) {
    if (c.name == "roll") row = &c;
  }
  ASSERT_NE(row, nullptr);
  h.files.Fail(FileCall::Rename, "CURRFIL.BAK", 1, false, ENOSPC);
  // This call does not go through Roll(), so the current month is set here as well.
  setenv("SOURCE_DATE_EPOCH", February10, 1);
  std::string word = "roll";
  char* argv[] = {word.data()};
  std::ostringstream out, err;
  cli::Streams io{out, err};
  EXPECT_EQ(cli::RunRollOn(h.files, argv, *row, io), 1);
  EXPECT_EQ(out.str(), "");
  // The backup is put in place before CURRFIL and MONTH are touched, so its failure stops the roll
  // with both intact. The warning about BAD LINE is already out by then, and no report follows on
  // standard output.
  EXPECT_EQ(err.str(), BadLineWarning +
                           "KDL roll: cannot replace CURRFIL.BAK: No space left on device; CURRFIL "
                           "and MONTH are as they were\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), January);
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-01\n");
  EXPECT_FALSE(h.FileExists("CURRFIL.BAK"));
}

TEST(RollCommand, ListedAndDescribed) {
  const CommandRun front = RunKdl({"--help"});
  EXPECT_NE(front.out.find("\n  roll           move CURRFIL on to a later month"),
            std::string::npos)
      << front.out;
  const CommandRun help = Roll({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(
      help.out.rfind("Usage: KDL roll [--month YYYY-MM] [--from-month YYYY-MM] [--dry-run]\n", 0),
      0u);
  // Loose fragments, so the help can be reworded as long as it still names the options, the backup
  // and the exit statuses.
  for (const char* part : {"--month YYYY-MM", "--from-month YYYY-MM", "--dry-run", "CURRFIL.BAK",
                           "Exit status: 0 done"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace kdl::test
