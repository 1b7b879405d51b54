// CURRFIL and MONTH rewritten as one, by the holder of the directory's lock, so that the two are
// never seen out of step (MonthFile.h), whatever instant the program is killed or the disk
// fails:
//   1. CURRFIL.new is written and synced (beside the file that CURRFIL's links lead to);
//   2. MONTH.new, the note of the new month with the size and hash of CURRFIL.new, is written
//      and synced, and so is the current directory;
//   3. CURRFIL.new is renamed over CURRFIL, and that directory synced: from here on CURRFIL is
//      the file the note describes, so the note's month is CURRFIL's;
//   4. MONTH is written anew with the month (a file of its own name, synced, renamed over
//      MONTH, the directory synced);
//   5. MONTH.new is removed, and the directory synced.
// A failure before the rename of step 3 leaves the old pair: CURRFIL.new and the note are
// removed (a note left behind by a kill describes a CURRFIL that is not there, so the next
// holder of the lock removes it). A failure after it leaves the new pair, its month held by the
// note, which the next holder of the lock completes (steps 4 and 5).
#pragma once

#include <string>
#include <vector>

#include "platform/files/Disk.h"
#include "platform/files/WholeTitleFile.h"
#include "records/Calendar.h"

namespace kdl {

// How a commit that put the new CURRFIL in place ended.
struct PairCommitted {
  bool monthPending = false;     // MONTH does not hold the month yet: MONTH.new stands for it
  std::string failure;           // why, when it is pending
  unsigned long otherNames = 0;  // CURRFIL's other names (hard links): they keep the old file
};

// Replaces CURRFIL with the records, written as ReplaceTitleFileKeeping writes them over `old`
// (those unchanged keep their bytes), and MONTH with `month`, as one, as above. Throws
// DiskFailure when nothing was changed.
PairCommitted CommitCurrfilAndMonth(Disk& disk, const TitleFileContent& old,
                                    const std::vector<TitleRecord>& records, YearMonth month,
                                    int channel = 1);

// CURRFIL as it is now, byte for byte, kept as CURRFIL.BAK in the current directory (one
// generation: an older one is replaced), with CURRFIL's permissions and, as far as they may be
// set, its owner and group. Nothing is done when there is no CURRFIL. Throws DiskFailure,
// leaving CURRFIL.BAK as it was.
void KeepCurrfilBackup(FileSystem& files);

}  // namespace kdl
