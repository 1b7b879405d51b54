/*
 * Sorts the programmes of a listing into showings to add and counts of what was left out. While
 * the listing is read, Programme puts wanted ones into pending_, or notes them in left_ when their
 * time or date does not fit. Finish must follow the last programme, since only then are the
 * channels resolved; it moves what passes the rules into showings and settles the counts.
 */
#include "cli/ImportSink.h"

#include <algorithm>
#include <cstdio>

#include "cli/XmltvTime.h"

namespace kdl::cli {
namespace {

// How much of a bad time and of its title the report shows, in characters.
constexpr size_t ShownStart = 40;
constexpr size_t ShownTitle = 60;

}  // namespace

void ImportSink::Programme(const XmltvProgramme& p) {
  ++counts.read;
  counts.notKept += p.notKept;
  const size_t channel = channels_.Programme(p.channel);
  if (left_.size() <= channel) left_.resize(channel + 1);
  const TitleChoice* title = wanted_.Find(matcher_.Match(p.titles), p.titles);
  if (!title) return;
  ++counts.matched;
  // Tested before the start is parsed, so a repeat with a bad time counts as shown before, not as
  // a bad time.
  if (newOnly_ && p.previouslyShown) {
    ++counts.shownBefore;
    return;
  }
  const std::optional<long long> start = ParseXmltvTime(p.start);
  Left& left = left_[channel];
  if (!start) {
    ++left.byTime;
    if (left.firstBadTimes.size() < BadTimesShown) {
      left.firstBadTimes.push_back(
          {p.line, ShownText(p.channel, ShownStart), ShownText(p.start, ShownStart),
           p.titles.empty() ? std::string() : ShownText(p.titles.front(), ShownTitle)});
    }
    return;
  }
  const LocalDateTime local = zone_.At(*start);
  // The local date decides: 23:30 UTC on the 21st is 00:30 on the 22nd in a zone one hour ahead.
  const long long date = MonthDateOf(month_, local.date);
  if (date < FirstMonthDate || date > LastMonthDate) {
    ++left.byDate;
    return;
  }
  Pending showing{channel,
                  title,
                  {},
                  *start / 60,
                  p.previouslyShown,
                  static_cast<signed char>(RuleWeekday(local.date))};
  // Six digits and the ending null fill the seven chars: the 22nd at 19:30 gives 221930, which
  // Finish reads back as minute 1170 of the day.
  std::snprintf(showing.ddhhmm, sizeof showing.ddhhmm, "%02d%02d%02d", static_cast<int>(date),
                local.hour, local.minute);
  pending_.push_back(std::move(showing));
}

void ImportSink::Finish(const ChannelMap& map) {
  const std::vector<std::optional<std::string>> channels = channels_.Resolve(map);
  counts.notKept += channels_.NotKept();
  // A channel without programmes may have no entry yet; the loop below uses one index for both
  // vectors.
  left_.resize(channels.size());
  for (Pending& p : pending_) {
    if (!channels[p.channel]) {
      ++counts.byChannel;
      continue;
    }
    const int hour = (p.ddhhmm[2] - '0') * 10 + (p.ddhhmm[3] - '0');
    const int minute = (p.ddhhmm[4] - '0') * 10 + (p.ddhhmm[5] - '0');
    const ShowingFacts facts{*channels[p.channel], p.weekday, hour * 60 + minute, p.shownBefore};
    if (!filter_.Judge(*p.title, facts, showings.size())) continue;
    showings.push_back({p.title->stored, *channels[p.channel] + p.ddhhmm, p.minute});
  }
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<Pending>().swap(pending_);
  for (size_t i = 0; i < left_.size(); ++i) {
    Left& left = left_[i];
    if (!channels[i]) {
      // An unmapped channel outweighs the other reasons, so each programme is counted once: 2 by
      // date and 1 by time add 3 here.
      counts.byChannel += left.byDate + left.byTime;
      continue;
    }
    counts.byDate += left.byDate;
    counts.byTime += left.byTime;
    for (BadTime& b : left.firstBadTimes) badTimes.push_back(std::move(b));
  }
  // Each of the file's first five bad times is also among the first five of its own channel, so
  // none is missing here.
  std::stable_sort(badTimes.begin(), badTimes.end(),
                   [](const BadTime& a, const BadTime& b) { return a.line < b.line; });
  if (badTimes.size() > BadTimesShown) badTimes.resize(BadTimesShown);
}

}  // namespace kdl::cli
