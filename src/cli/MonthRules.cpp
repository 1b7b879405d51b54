/*
 * Decides which month CURRFIL's dates count from, and carries that decision out. A command reads
 * the month first, then asks for a reading month or a plan, which is pure computation that refuses
 * bad combinations by throwing before anything is written. A writer rolls the records itself when
 * the plan has rollFrom, and hands the result to WriteCurrfilAndMonth. The remaining functions
 * word the reports and warnings.
 */
#include "cli/MonthRules.h"

#include "base/Tables.h"
#include "cli/CommandLine.h"
#include "platform/files/Disk.h"
#include "platform/files/MonthPair.h"
#include "platform/pure/Cp437.h"
#include "platform/time/Clock.h"

namespace kdl::cli {

namespace {

std::string Month(YearMonth m) {
  return FormatYearMonth(m);
}

std::string Counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Turns both kinds of file failure into a CommandFailure with an exit status, so callers need not
// catch them.
CurrfilMonth ReadMonthOrStop(FileSystem& files, bool settle, const std::string& more) {
  try {
    // Settling comes first because it may change what MONTH says; it writes, hence only for a
    // holder of the lock.
    if (settle) SettleMonthNote(files);
    return ReadCurrfilMonth(files);
  } catch (const MonthFileDamaged& damaged) {
    throw CommandFailure(damaged.beyondLastMonth ? ExitUsage : ExitFailed, damaged.what() + more);
  } catch (const DiskFailure& failure) {
    throw CommandFailure(ExitFailed, failure.what() + more);
  }
}

bool MonthMovedMeanwhile(FileSystem& files, const CurrfilMonth& before) {
  try {
    // Compares optionals, so a MONTH that has appeared or gone since counts as moved too.
    return ReadCurrfilMonth(files).month != before.month;
  } catch (const std::exception&) {
    return false;  // what could not be read now was read before
  }
}

YearMonth CurrentMonth() {
  return MonthOf(SubcommandToday());
}

YearMonth MonthOption(std::string_view option, const std::string& value, int firstYear) {
  const std::optional<YearMonth> month = ParseYearMonth(value);
  // Malformed text and a year below firstYear get the same message; a well-formed month that is
  // too late gets its own below.
  if (!month || month->year < firstYear) {
    throw UsageError(std::string(option) + " takes a month as YYYY-MM, not '" + value + "'");
  }
  if (*month > LastCurrfilMonth) {
    throw UsageError(std::string(option) + " " + value + " is after " + Month(LastCurrfilMonth) +
                     ", the last month whose dates 01 to 39 KDL can count");
  }
  return *month;
}

ReadingMonth MonthToReadIn(const CurrfilMonth& file, std::optional<YearMonth> asked,
                           YearMonth current) {
  // Refused just when both months are known and differ; without MONTH, the asked month is taken as
  // given.
  if (asked && file.month && *asked != *file.month) {
    throw UsageError("--month " + Month(*asked) + " is not the month of CURRFIL, " +
                     Month(*file.month) + " (in MONTH): leave --month out");
  }
  ReadingMonth reading{asked.value_or(file.month.value_or(current)), {}};
  // Strictly later: during MONTH's own month there is no note. The month read in stays MONTH's
  // even when it has ended.
  if (file.month && current > *file.month) {
    reading.note =
        "note: CURRFIL holds " + Month(*file.month) + ", which has ended; KDL roll moves it on";
  }
  return reading;
}

MonthPlan PlanImportMonth(const CurrfilMonth& file, bool holdsShowings,
                          std::optional<YearMonth> asked, YearMonth current) {
  MonthPlan plan;
  // No month to roll from is known, so the existing dates are taken as already counting from the
  // chosen month, and hadNoMonth lets the caller report that.
  if (!file.month) {
    plan.month = asked.value_or(current);
    plan.writeMonth = true;
    plan.hadNoMonth = holdsShowings;
    return plan;
  }
  const YearMonth present = *file.month;
  // Without --month: MONTH's month until it has ended, then the current one.
  plan.month = asked ? *asked : current > present ? current : present;
  if (plan.month == present) return plan;
  // Tested before the comparison below, so without showings even an earlier month is accepted, and
  // no roll is planned.
  if (!holdsShowings) {
    plan.writeMonth = true;  // a CURRFIL without showings takes any month
    return plan;
  }
  if (plan.month < present) {
    throw UsageError("--month " + Month(plan.month) + " is before " + Month(present) +
                     ", the month of CURRFIL (in MONTH): its showings would be read as " +
                     Month(plan.month) + "'s");
  }
  plan.rollFrom = present;
  plan.writeMonth = true;
  return plan;
}

MonthPlan PlanRoll(const CurrfilMonth& file, bool holdsShowings, std::optional<YearMonth> to,
                   std::optional<YearMonth> from, YearMonth current) {
  // Comes before the test for showings, so a contradicting --from-month is refused even when
  // CURRFIL holds none.
  if (file.month && from && *from != *file.month) {
    throw UsageError("--from-month " + Month(*from) + " is not the month of CURRFIL, " +
                     Month(*file.month) + " (in MONTH): leave --from-month out");
  }
  MonthPlan plan;
  plan.month = to.value_or(current);
  // When both are given they are equal by now, so this only fills in for a missing MONTH.
  const std::optional<YearMonth> present = file.month ? file.month : from;
  if (!holdsShowings) {
    plan.writeMonth = !file.month || *file.month != plan.month;
    return plan;
  }
  if (!present) {
    throw UsageError(
        "CURRFIL holds showings and there is no MONTH to say their month: give "
        "--from-month, the month of CURRFIL's date 01");
  }
  if (plan.month < *present) {
    throw UsageError("--month " + Month(plan.month) + " is before " + Month(*present) +
                     ", the month of CURRFIL: a roll only moves CURRFIL on to a later month");
  }
  // MONTH is written when missing even if no dates move: with --from-month and the target both
  // 2027-02, rollFrom stays empty and writeMonth is true.
  plan.writeMonth = !file.month || *file.month != plan.month;
  plan.hadNoMonth = !file.month;
  if (plan.month != *present) plan.rollFrom = *present;
  return plan;
}

MonthWritten WriteCurrfilAndMonth(Disk& disk, const TitleFileContent& old,
                                  const std::vector<TitleRecord>* records, bool rolled,
                                  const MonthPlan& plan) {
  // The backup has to precede the commit, which replaces the content it is meant to keep.
  if (rolled) KeepCurrfilBackup(disk.Files());
  MonthWritten written;
  // `old` is not used on this path, as CURRFIL is left alone.
  if (records == nullptr) {
    WriteMonthFile(disk.Files(), plan.month);
    return written;
  }
  const PairCommitted done = CommitCurrfilAndMonth(disk, old, *records, plan.month);
  written.otherNames = done.otherNames;
  // Reported as a warning and not thrown, because CURRFIL has already been replaced at this point;
  // a failure status would wrongly tell the user that nothing changed.
  if (done.monthPending) {
    written.pending = "warning: CURRFIL is written, MONTH not yet (" + done.failure +
                      "): MONTH.new holds " + Month(plan.month) +
                      " for it until the next KDL that writes here completes it";
  }
  return written;
}

std::string RollReport(YearMonth from, YearMonth to, const RollResult& roll, bool done) {
  return std::string(done ? "Rolled" : "Would roll") + " CURRFIL from " + Month(from) + " to " +
         Month(to) + ": " + Counted(roll.dropped, "showing", "showings") + " dropped, " +
         std::to_string(roll.moved) + " moved, " +
         Counted(roll.removedRecords, "record", "records") + " removed";
}

std::string NoMonthReport(YearMonth month) {
  return "CURRFIL had no MONTH; its dates taken as " + Month(month) + "'s";
}

std::string FirstDateReport(YearMonth month) {
  // One index serves both name tables, so they must list the weekdays in the same order, the one
  // FirstWeekdayOf counts in.
  const size_t weekday = static_cast<size_t>(FirstWeekdayOf(month));
  return "Date 01 is " + FormatIsoDate(FirstOf(month)) + ", a " + std::string(DayNames[weekday]) +
         ": choose " + std::string(WeekdayAbbreviations[weekday]) +
         " on the schedule's setup screen.";
}

std::vector<std::string> RollWarnings(const std::vector<TitleRecord>& before,
                                      const RollResult& roll) {
  std::vector<std::string> lines;
  for (const size_t i : roll.badRecords) {
    // `before` must be the list the roll was given, since badRecords holds indexes into it. Index
    // 0 is shown as record 1, and the title goes from CP437 to UTF-8 for output.
    lines.push_back("warning: CURRFIL record " + std::to_string(i + 1) + " (" +
                    Cp437ToUtf8(before[i].title) +
                    ") has showtimes that fail the check: kept as it is, its dates not moved");
  }
  return lines;
}

}  // namespace kdl::cli
