// CURRFIL's month: the file MONTH in the current directory, beside the name CURRFIL (also when
// CURRFIL is a symbolic link), holds one line "YYYY-MM" and a line feed, the month whose 1st is
// CURRFIL's date 01. Without it the month is not known (a file written before KDL kept it).
//
// MONTH is written only together with CURRFIL, by the holder of the directory's lock, and the
// two are never seen out of step. A rewrite of both (MonthPair.h) leaves a note on the way,
// MONTH.new: the month, and the size and a hash of the new CURRFIL. It is written and synced
// before CURRFIL is replaced, and removed once MONTH holds the month. So whenever CURRFIL is
// the file that a MONTH.new describes, the month is MONTH.new's; otherwise it is MONTH's. A
// reader (schedule, export-ical, a dry run) judges so and changes nothing; a holder of the lock
// settles the note before anything touches CURRFIL: it completes it (MONTH written, the note
// removed) when CURRFIL is the file described, and removes it otherwise.
//
// A MONTH that cannot be used (it does not hold a month, it is a directory or no regular file,
// it cannot be read, or it is a symbolic link to a file of another user) is refused with a
// line that names it and says what to do: nothing is written on its word.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files/FileSystem.h"
#include "records/Calendar.h"

namespace kdl {

// A MONTH that cannot be used; what() names it and says what to do.
struct MonthFileDamaged : std::runtime_error {
  MonthFileDamaged(const std::string& text, bool beyond)
      : std::runtime_error(text), beyondLastMonth(beyond) {}
  // It holds a month after LastCurrfilMonth: a month that no command may name either.
  bool beyondLastMonth;
};

struct CurrfilMonth {
  std::optional<YearMonth> month;  // nullopt: there is no MONTH, the month is not known
  bool pending = false;            // taken from a MONTH.new that MONTH does not hold yet
};

// What a MONTH.new says: the month and the new CURRFIL's size and hash.
struct MonthNote {
  YearMonth month;
  long long size = 0;
  std::uint64_t hash = 0;
  bool operator==(const MonthNote&) const = default;
};
// "2027-02\nCURRFIL 1234 0123456789abcdef\n", and back (nullopt for anything else, a note cut
// short included).
std::string MonthNoteText(const MonthNote& note);
std::optional<MonthNote> ParseMonthNote(std::string_view text);

// The size of a file and the hash of its bytes (FNV-1a, 64 bits), links followed; a missing
// file is empty; a file that is not a regular file has the size -1, which no note holds.
// Throws DiskFailure.
struct FileFingerprint {
  long long size = 0;
  std::uint64_t hash = 0;
};
FileFingerprint FingerprintOf(FileSystem& files, const std::string& path);

// The month of CURRFIL as a reader sees it; renames and removes nothing. Throws
// MonthFileDamaged, or DiskFailure when CURRFIL cannot be read to judge a MONTH.new.
CurrfilMonth ReadCurrfilMonth(FileSystem& files);

// For the holder of the lock, before anything touches CURRFIL: a MONTH.new is completed or
// removed (see the top of this file). Throws MonthFileDamaged (the MONTH it would write is
// damaged) or DiskFailure.
void SettleMonthNote(FileSystem& files);

// MONTH made to hold `month`, in one step, CURRFIL left as it is (for the holder of the lock,
// when CURRFIL's bytes do not change). Throws DiskFailure.
void WriteMonthFile(FileSystem& files, YearMonth month);

// Clear file on CURRFIL, for the holder of the lock: MONTH and then any MONTH.new are removed
// and the directory synced, before CURRFIL is emptied, so that showings typed after the clear
// are never taken for an earlier month's. Throws DiskFailure.
void ForgetCurrfilMonth(FileSystem& files);

}  // namespace kdl
