// The month that the subcommands read CURRFIL's dates in, and when they move CURRFIL on to a
// later month (a roll, MonthRoll.h).
//
// CURRFIL's month is MONTH's (platform/files/MonthFile.h). `schedule` and `export-ical` read
// the dates in it, or in the current month when there is no MONTH; a --month other than
// MONTH's is refused, and a month that has ended gets a note. `import-xmltv` imports into
// MONTH's month while it has not ended, and else into the current month, rolling CURRFIL on to
// it first; a later --month rolls it there, an earlier one is refused. `roll` moves it on to
// --month or the current month. A CURRFIL without showings takes any month.
//
// "The current month" is the month of today as every subcommand takes it (the local zone, or
// the UTC date of SOURCE_DATE_EPOCH), and a month "has ended" once the current month is a later
// one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/MonthRoll.h"
#include "platform/files/MonthFile.h"
#include "records/Calendar.h"

namespace kdl::cli {

// CURRFIL's month as a subcommand reads it (ReadCurrfilMonth); a holder of the lock settles a
// MONTH.new first (`settle`, SettleMonthNote). Throws CommandFailure: status 1 for a MONTH that
// cannot be used or a file that cannot be read or written, 2 for a MONTH after the last month.
// `more` follows the message ("; nothing was written").
CurrfilMonth ReadMonthOrStop(FileSystem& files, bool settle, const std::string& more = "");

// Whether CURRFIL's month is another now than `before`, as a reader finds it after reading
// CURRFIL: a roll was committed meanwhile, so CURRFIL may have been read in the wrong month.
bool MonthMovedMeanwhile(FileSystem& files, const CurrfilMonth& before);

// The current month: the month of SubcommandToday (platform/time/Clock.h).
YearMonth CurrentMonth();

// The month of an option ("--month"): YYYY-MM, from `firstYear` to LastCurrfilMonth; anything
// else throws UsageError naming the option.
YearMonth MonthOption(std::string_view option, const std::string& value, int firstYear = 1);

// The month a reader takes: `asked` (its --month) or MONTH's, else the current month. A --month
// other than MONTH's throws UsageError naming both. `note` is the line to write on standard
// error when MONTH's month has ended (without "KDL NAME: "), else empty.
struct ReadingMonth {
  YearMonth month;
  std::string note;
};
ReadingMonth MonthToReadIn(const CurrfilMonth& file, std::optional<YearMonth> asked,
                           YearMonth current);

// What a writer does about the month before it changes anything else.
struct MonthPlan {
  YearMonth month;                    // the month of CURRFIL's dates once it is done
  std::optional<YearMonth> rollFrom;  // CURRFIL is first rolled from this month to `month`
  bool writeMonth = false;            // MONTH is to say `month` (it is missing or says another)
  bool hadNoMonth = false;            // CURRFIL holds showings and there was no MONTH
};

// The import's plan, for its --month (`asked`). An `asked` month before MONTH's, with showings
// in CURRFIL, throws UsageError naming both.
MonthPlan PlanImportMonth(const CurrfilMonth& file, bool holdsShowings,
                          std::optional<YearMonth> asked, YearMonth current);

// The plan of `KDL roll`, to `to` (--month, default the current month) from MONTH's month or
// `from` (--from-month). Throws UsageError: --from-month other than MONTH's month; showings
// without MONTH or --from-month; a month before CURRFIL's.
MonthPlan PlanRoll(const CurrfilMonth& file, bool holdsShowings, std::optional<YearMonth> to,
                   std::optional<YearMonth> from, YearMonth current);

// What a writer that holds the lock writes when its plan writes MONTH: CURRFIL.BAK first when
// `rolled` (the file before the roll); then the new records (nullptr: CURRFIL stays as it is),
// written over `old` as ReplaceTitleFileKeeping writes them, with MONTH as one commit
// (MonthPair.h), or MONTH alone. Throws DiskFailure when neither CURRFIL nor MONTH has changed.
struct MonthWritten {
  std::string pending;           // a warning (without "KDL NAME: ") when MONTH is not written yet
  unsigned long otherNames = 0;  // CURRFIL's other names, which keep the old file
};
MonthWritten WriteCurrfilAndMonth(Disk& disk, const TitleFileContent& old,
                                  const std::vector<TitleRecord>* records, bool rolled,
                                  const MonthPlan& plan);

// "Rolled CURRFIL from 2027-01 to 2027-02: 31 showings dropped, 7 moved, 2 records removed"
// (done), or "Would roll ..." (a dry run).
std::string RollReport(YearMonth from, YearMonth to, const RollResult& roll, bool done);
// "CURRFIL had no MONTH; its dates taken as 2027-02's"
std::string NoMonthReport(YearMonth month);
// "Date 01 is 2027-02-01, a MONDAY: choose MON on the schedule's setup screen."
std::string FirstDateReport(YearMonth month);
// The warnings about the records a roll kept as they were (their showtimes fail the check),
// one line each, without "KDL NAME: ".
std::vector<std::string> RollWarnings(const std::vector<TitleRecord>& before,
                                      const RollResult& roll);

}  // namespace kdl::cli
