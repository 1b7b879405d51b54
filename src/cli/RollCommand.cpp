/*
 * Reads the command line into settings, plans the move from CURRFIL's month to the wanted one,
 * then writes it or, in a dry run, only reports it. RunRollCommand hands the real file system to
 * RunRollOn, which reads the options first and then runs Roll inside ExitStatusOf. Roll takes the
 * lock, reads MONTH and CURRFIL, plans, writes and reports, in that order. A failed write throws
 * before the report, so standard output never claims a roll that did not happen.
 */
#include "cli/RollCommand.h"

#include <optional>
#include <string>
#include <vector>

#include "base/Tables.h"
#include "cli/MonthRoll.h"
#include "cli/MonthRules.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/Disk.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeTitleFile.h"

namespace kdl::cli {

namespace {

// The ids start at 256, above every character, so none can be taken for a short option's letter.
enum RollOptionId { OptMonth = 256, OptFromMonth, OptDryRun };

constexpr OptionReader::Option Options[] = {
    {"month", true, OptMonth},
    {"from-month", true, OptFromMonth},
    {"dry-run", false, OptDryRun},
};

struct RollSettings {
  std::optional<YearMonth> to, from;
  bool dryRun = false;
};

// An option given twice keeps its last value. Operands are looked at only after Next has returned
// -1, so a wrong option value is reported before a stray operand.
RollSettings ReadSettings(std::span<char*> args) {
  RollSettings s;
  OptionReader reader(args, Options);
  for (int id; (id = reader.Next()) != -1;) {
    if (id == OptMonth) s.to = MonthOption("--month", reader.Value());
    if (id == OptFromMonth) s.from = MonthOption("--from-month", reader.Value());
    if (id == OptDryRun) s.dryRun = true;
  }
  const std::vector<std::string> operands = reader.Operands();
  if (!operands.empty()) throw UsageError("unexpected argument '" + operands.front() + "'");
  return s;
}

// The files written (MonthRules.h); a failure leaves both as they were. The warnings of a CURRFIL
// with other names go to standard error at once; that of a MONTH not yet written is returned.
std::string Write(Disk& disk, const TitleFileContent& old, const std::vector<TitleRecord>* records,
                  bool rolled, const MonthPlan& plan, Streams& io, const std::string& name) {
  const MonthWritten done = FailingAs<DiskFailure>(
      ExitFailed, [&] { return WriteCurrfilAndMonth(disk, old, records, rolled, plan); },
      "; CURRFIL and MONTH are as they were");
  // Reached only when the write went through, since a failure has thrown by then; the other names
  // are a warning and leave the exit status alone.
  if (done.otherNames > 0) {
    io.err << name
           << "warning: " << OtherNamesWarning(TitleFileNames[CurrentIndex], done.otherNames)
           << '\n';
  }
  return done.pending;
}

int Roll(const RollSettings& s, const std::string& name, Streams& io, FileSystem& files) {
  const YearMonth thisMonth = CurrentMonth();
  // A dry run takes no lock and changes nothing; a roll holds the lock from before it reads.
  DirectoryLock lock;
  if (!s.dryRun) {
    // This comes before the first read, so no other holder of the lock can change the files
    // between the reading and the writing. Busy and Unusable both end the run with ExitLocked.
    const DirectoryLock::Outcome taken = lock.Take();
    if (taken == DirectoryLock::Outcome::Busy || taken == DirectoryLock::Outcome::Unusable) {
      throw CommandFailure(ExitLocked, lock.Message() + " Nothing was written.");
    }
  }
  Disk disk(files);
  const CurrfilMonth file = ReadMonthOrStop(files, !s.dryRun, "; nothing was written");
  // With its bytes: the records the roll does not change are written back as they stand.
  const TitleFileContent current = FailingAs<DiskFailure>(
      ExitFailed, [&] { return ReadTitleFileContent(disk, TitleFileNames[CurrentIndex]); },
      "; nothing was written");
  const std::vector<TitleRecord>& records = current.records;
  // The plan depends on whether there are showings at all: without them there are no dates to
  // shift, and only MONTH may need writing.
  const MonthPlan plan = PlanRoll(file, HoldsShowings(records), s.to, s.from, thisMonth);
  const std::string month = FormatYearMonth(plan.month);
  const std::string unwritten = s.dryRun ? "; nothing written" : "";

  std::string warning;
  // With rollFrom set, the dates have to move; without it, CURRFIL's content stays as it is and at
  // most MONTH is brought up to date.
  if (plan.rollFrom) {
    // The shift is the number of days between the two months' 1sts. From January to March 2026 it
    // is 31 + 28 = 59, more than the highest date, 39, so every showing is dropped.
    const RollResult roll =
        RollShowings(records, static_cast<int>(DaysBetween(*plan.rollFrom, plan.month)));
    // Warnings are printed before the write, so a dry run shows them too, and they are not lost if
    // the write fails.
    for (const std::string& line : RollWarnings(records, roll)) io.err << name << line << '\n';
    if (!s.dryRun)
      warning = Write(disk, RolledContent(current, roll), &roll.records, true, plan, io, name);
    if (plan.hadNoMonth) io.out << NoMonthReport(*plan.rollFrom) << '\n';
    io.out << RollReport(*plan.rollFrom, plan.month, roll, !s.dryRun) << unwritten << '\n';
  } else {
    // No records and false for rolled: the content read goes in unchanged, and this call is made
    // for MONTH's sake. When MONTH needs no writing, nothing is touched.
    if (!s.dryRun && plan.writeMonth)
      warning = Write(disk, current, nullptr, false, plan, io, name);
    if (!HoldsShowings(records)) {
      // The ending has three cases: MONTH is right already, a dry run would write it, or it has
      // just been written. The first is tested before the dry run, so a dry run with nothing to do
      // does not promise a write.
      io.out << "CURRFIL holds no showings, so it takes any month: "
             << (!plan.writeMonth ? "MONTH says " + month + " already"
                 : s.dryRun       ? "MONTH would say " + month
                                  : "MONTH says " + month + " now")
             << unwritten << '\n';
    } else {
      io.out << "CURRFIL is in " << month << " already: nothing to roll"
             << (!plan.writeMonth ? ""
                 : s.dryRun       ? ", and MONTH would be written"
                                  : ", and MONTH is written now")
             << unwritten << '\n';
    }
  }
  io.out << FirstDateReport(plan.month) << '\n';
  if (!warning.empty()) {
    // Standard output is flushed first so that the warning follows the report when both streams go
    // to the same place.
    io.out.flush();
    io.err << name << warning << '\n';
  }
  return ExitDone;
}

}  // namespace

// A const object at namespace scope is local to its source file by default; the extern declaration
// in the header is what lets the subcommand table use this row.
const Subcommand RollSubcommand = {
    "roll",
    "[--month YYYY-MM] [--from-month YYYY-MM] [--dry-run]",
    "move CURRFIL on to a later month, its past showings dropped",
    "Moves CURRFIL (in the current directory) on from its month, the one in MONTH,\n"
    "to a later month: every showing before the new month's 1st is dropped, and the\n"
    "dates of the others are lowered by the days between the two 1sts (from January\n"
    "to February, 32 becomes 01 and 39 becomes 08). A record left without showings\n"
    "is removed; a title kept without showings stays. CURRFIL as it was is kept as\n"
    "CURRFIL.BAK, and CURRFIL and MONTH are written as one. A CURRFIL without\n"
    "showings takes any month: MONTH is written.\n"
    "\n"
    "  --month YYYY-MM       the month to roll to (default: the current month)\n"
    "  --from-month YYYY-MM  the month of CURRFIL's date 01, where there is no MONTH\n"
    "                        (where there is one, it must say the same)\n"
    "  --dry-run             report what would be done; write nothing\n"
    "  --help                show this help and exit\n"
    "\n"
    "The report says how many showings were dropped and moved and which weekday\n"
    "date 01 is now. The current month is today's, or the month of\n"
    "SOURCE_DATE_EPOCH when it is set. A record whose showtimes fail the check is\n"
    "kept as it is, with a warning on standard error.\n"
    "\n"
    "Exit status: 0 done, or nothing to do, 1 CURRFIL or MONTH could not be read or\n"
    "written (both as they were), 2 a wrong command line or a month before\n"
    "CURRFIL's, 4 another KDL works in this directory, or its lock file KDL.LCK\n"
    "cannot be used (nothing written).\n",
    RunRollCommand,
};

int RunRollCommand(std::span<char*> args, const Subcommand& self, Streams& io) {
  return RunRollOn(RealFileSystem(), args, self, io);
}

// ReadSettings runs outside ExitStatusOf, so a UsageError thrown for the options goes on to the
// caller; what Roll throws passes through ExitStatusOf first.
int RunRollOn(FileSystem& files, std::span<char*> args, const Subcommand& self, Streams& io) {
  const RollSettings settings = ReadSettings(args);
  const std::string name = "KDL " + std::string(self.name) + ": ";
  return ExitStatusOf(self, io, [&] { return Roll(settings, name, io, files); });
}

}  // namespace kdl::cli
