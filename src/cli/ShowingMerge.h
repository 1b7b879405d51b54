// New showings merged into the records of CURRFIL.
//
// A title's records are those whose title, without its leading and trailing blanks, equals the
// title stored (as the schedule compares them). A token the title has already (same channel,
// date, hour and minute) is not added again, nor one given twice; the two are counted apart.
// The new tokens of a title, in date and time order, are appended to its last record, each
// after one blank, while that record has room (MaxShowtimesPerTitle tokens, a data line of
// MaxDataLength characters) and passes the showtime check; the rest go into new records at the
// end, each token after one blank, as Add writes them. A last record whose data line is longer
// than MaxDataLength gets nothing, like one that fails the check. New titles come in the order
// in which their first showing was given. Every other record keeps its bytes, whatever the
// length of its lines.
#pragma once

#include <string>
#include <vector>

#include "platform/files/Disk.h"

namespace kdl::cli {

struct NewShowing {
  std::string title;  // as it is to be stored (code page 437)
  std::string token;  // a valid showtime token
  // The start as minutes since the epoch: the same programme listed twice has the same instant,
  // while the two instants of the autumn's repeated hour give one token at two instants.
  long long minute = 0;
};

struct MergeResult {
  std::vector<TitleRecord> records;  // the whole new content of CURRFIL
  int added = 0;                     // tokens written
  int alreadyPresent = 0;            // tokens the title had already, or got from an earlier instant
  int givenAgain = 0;                // showings given more than once: all but the first
  int changedRecords = 0;            // existing records that got tokens
  int newRecords = 0;                // records added at the end
};

MergeResult MergeShowings(const std::vector<TitleRecord>& current,
                          const std::vector<NewShowing>& showings);

}  // namespace kdl::cli
