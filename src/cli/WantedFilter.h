// The WANTED rules applied to the showings of an import.
//
// A showing of a title without rules is wanted. A showing of a title with rules is wanted when
// any of its rules takes it: a rule without first= takes every showing that its channels, days,
// window and `new` fit; a rule with first=N takes, of the showings they fit, the earliest, until
// N of them are in CURRFIL. Each rule counts for itself (and a prefix rule for each of its
// titles): the showings of the title that CURRFIL holds already and that the rule fits count
// toward its N and are never removed, a showing that CURRFIL holds or that is given twice (an HD
// copy, the repeated hour of the autumn) counts once, and the showings that other rules take
// count only when they fall within its own first N.
//
// The first= rules are decided once CURRFIL has been read (under the lock): the listing is read
// first, and each showing is judged as it comes (Judge), those that wait for a first= being
// noted; Limit then keeps those within their rules' first N.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/ShowingMerge.h"
#include "cli/WantedTitles.h"
#include "platform/files/Disk.h"

namespace kdl::cli {

class WantedFilter {
 public:
  explicit WantedFilter(const std::vector<WantedRule>& rules);

  // Whether the showing that is to be `showings[index]` may be wanted: false when the title's
  // rules leave it out (counted); when true, it is put there, and Limit may still leave it out.
  bool Judge(const TitleChoice& title, const ShowingFacts& facts, size_t index);

  // The showings with those that wait for a first= and are not within it left out (counted).
  // `current` is CURRFIL as it stands, `firstWeekday` the weekday of its date 01 (0 MON ... 6
  // SUN), for the showings CURRFIL holds.
  std::vector<NewShowing> Limit(const std::vector<TitleRecord>& current,
                                std::vector<NewShowing> showings, int firstWeekday);

  // The programmes that rules left out.
  long LeftOut() const { return leftOut_; }
  // Per rule, the programmes it takes (within its first=, when it has one; the showings CURRFIL
  // holds already included), for --list-rules.
  const std::vector<long>& Takes() const { return takes_; }

 private:
  const std::vector<WantedRule>& rules_;
  // The showings that a first= rule fits, by rule and title: the index of each.
  std::map<std::pair<size_t, std::string>, std::vector<size_t>> candidates_;
  std::vector<bool> waiting_;  // by showing index: wanted only if a first= takes it
  long leftOut_ = 0;
  std::vector<long> takes_;
};

// The titles of CURRFIL records with the most showtime tokens, most first (then by title), at
// most `count` of them: for the message that CURRFIL would hold too many records.
std::vector<std::pair<std::string, int>> MostShownTitles(const std::vector<TitleRecord>& records,
                                                         size_t count);

}  // namespace kdl::cli
