/*
 * Decides in two stages which showings of an import stay. Judge settles the rules without first=
 * at once and files the showing under each fitting first= rule and title in candidates_, while
 * waiting_ marks those that no other rule has taken. Limit then works on the collected vector, so
 * the indices given to Judge must be positions in it. It counts the fitting tokens of CURRFIL and
 * fills each rule's remaining places from the earliest candidates. Both stages add to takes_ and
 * leftOut_.
 */
#include "cli/WantedFilter.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "records/ShowtimeSyntax.h"
#include "records/TitleText.h"

namespace kdl::cli {
namespace {

// The facts of a valid token of CURRFIL: its channel, the weekday of its date, its time.
ShowingFacts FactsOf(std::string_view token, int firstWeekday) {
  const int ddhhmm = ShowtimeKey(token);
  const int date = ddhhmm / 10000, hour = ddhhmm / 100 % 100, minute = ddhhmm % 100;
  // With firstWeekday 4 (FRI), date 03 gives (4 + 3 - 1) % 7 = 6, which is SUN. The token is
  // passed as not shown before, so a `new` rule counts it too.
  return {ShowtimeChannel(token), (firstWeekday + date - 1) % 7, hour * 60 + minute, false};
}

}  // namespace

// The rules are held by reference, so the caller's vector must outlive the filter.
WantedFilter::WantedFilter(const std::vector<WantedRule>& rules)
    : rules_(rules), takes_(rules.size(), 0) {}

bool WantedFilter::Judge(const TitleChoice& title, const ShowingFacts& facts, size_t index) {
  if (title.rules.empty()) return true;
  bool taken = false, waits = false;
  for (size_t r : title.rules) {
    if (!RuleFits(rules_[r], facts)) continue;
    if (rules_[r].first == 0) {
      taken = true;
      ++takes_[r];
    } else {
      // Noted even when another rule takes the showing, because it may still use up a place in
      // this rule's first N.
      candidates_[{r, title.stored}].push_back(index);
      waits = true;
    }
  }
  if (!taken && !waits) {
    ++leftOut_;
    return false;
  }
  if (waiting_.size() <= index) waiting_.resize(index + 1, false);
  waiting_[index] = !taken;
  return true;
}

std::vector<NewShowing> WantedFilter::Limit(const std::vector<TitleRecord>& current,
                                            std::vector<NewShowing> showings, int firstWeekday) {
  if (candidates_.empty()) return showings;
  // The tokens CURRFIL holds for each title that a first= counts on.
  std::map<std::string, std::set<std::string>, std::less<>> held;
  for (const auto& [slot, indices] : candidates_) held.try_emplace(slot.second);
  for (const TitleRecord& r : current) {
    auto at = held.find(TrimBlanks(r.title));
    if (at == held.end()) continue;
    for (const ListedShowtime& t : SplitShowtimeList(r.data)) at->second.emplace(t.token);
  }

  std::vector<bool> keep(showings.size(), true);
  for (size_t i = 0; i < waiting_.size() && i < keep.size(); ++i) keep[i] = !waiting_[i];
  for (auto& [slot, indices] : candidates_) {
    const WantedRule& rule = rules_[slot.first];
    const std::set<std::string>& present = held.find(slot.second)->second;
    int count = 0;
    for (const std::string& token : present) {
      if (ShowtimeIsValid(token) && RuleFits(rule, FactsOf(token, firstWeekday))) ++count;
    }
    std::stable_sort(indices.begin(), indices.end(), [&](size_t a, size_t b) {
      if (showings[a].minute != showings[b].minute) return showings[a].minute < showings[b].minute;
      return showings[a].token < showings[b].token;
    });
    // The views point into showings, so no element may be moved before the last rule is decided.
    std::set<std::string_view> taken;  // tokens this rule brings in
    for (size_t i : indices) {
      const std::string& token = showings[i].token;
      // A token already held or taken by this rule stays in without using a place. With first=3
      // and two fitting tokens held, new tokens A, A, B keep both copies of A and leave B to other
      // rules.
      bool in = present.count(token) > 0 || taken.count(token) > 0;
      if (!in && count < rule.first) {
        taken.insert(token);
        ++count;
        in = true;
      }
      if (in) {
        keep[i] = true;
        ++takes_[slot.first];
      }
    }
  }
  std::vector<NewShowing> kept;
  kept.reserve(showings.size());
  for (size_t i = 0; i < showings.size(); ++i) {
    if (keep[i]) {
      kept.push_back(std::move(showings[i]));
    } else {
      ++leftOut_;
    }
  }
  candidates_.clear();
  waiting_.clear();
  return kept;
}

std::vector<std::pair<std::string, int>> MostShownTitles(const std::vector<TitleRecord>& records,
                                                         size_t count) {
  std::map<std::string, int, std::less<>> shown;
  for (const TitleRecord& r : records) {
    shown[std::string(TrimBlanks(r.title))] += static_cast<int>(SplitShowtimeList(r.data).size());
  }
  std::vector<std::pair<std::string, int>> most(shown.begin(), shown.end());
  // Equal counts keep the map's title order because the sort is stable.
  std::stable_sort(most.begin(), most.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (most.size() > count) most.resize(count);
  return most;
}

}  // namespace kdl::cli
