#include "cli/ShowingMerge.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "base/Tables.h"
#include "records/ShowtimeSyntax.h"
#include "records/TitleText.h"

namespace kdl::cli {
namespace {

// Date and time first, then the channel.
bool Earlier(const std::string& a, const std::string& b) {
  const int ka = ShowtimeKey(a), kb = ShowtimeKey(b);
  if (ka != kb) return ka < kb;
  return ShowtimeChannel(a) < ShowtimeChannel(b);
}

bool HasRoom(const std::string& data, size_t tokens, const std::string& token) {
  return tokens < static_cast<size_t>(MaxShowtimesPerTitle) &&
         data.size() + 1 + token.size() <= static_cast<size_t>(MaxDataLength);
}

}  // namespace

MergeResult MergeShowings(const std::vector<TitleRecord>& current,
                          const std::vector<NewShowing>& showings) {
  MergeResult result;
  result.records = current;

  // The titles in the order of their first showing, each with its new tokens.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const NewShowing*>, std::less<>> wanted;
  for (const NewShowing& s : showings) {
    auto [at, added] = wanted.try_emplace(std::string(TrimBlanks(s.title)));
    if (added) order.push_back(s.title);
    at->second.push_back(&s);
  }

  for (const std::string& title : order) {
    const std::string_view key = TrimBlanks(title);
    std::set<std::string, std::less<>> present;
    size_t last = result.records.size();
    for (size_t i = 0; i < result.records.size(); ++i) {
      if (TrimBlanks(result.records[i].title) != key) continue;
      last = i;
      for (const ListedShowtime& t : SplitShowtimeList(result.records[i].data)) {
        present.emplace(t.token);
      }
    }
    std::vector<std::string> tokens;
    std::set<std::pair<std::string_view, long long>> given;  // token and instant
    for (const NewShowing* s : wanted.find(key)->second) {
      const std::string& token = s->token;
      if (!given.emplace(token, s->minute).second) {
        ++result.givenAgain;  // the same programme again
      } else if (present.count(token)) {
        ++result.alreadyPresent;  // in CURRFIL, or from another instant of this run
      } else {
        tokens.push_back(token);
        present.emplace(token);
      }
    }
    if (tokens.empty()) continue;
    std::sort(tokens.begin(), tokens.end(), Earlier);
    result.added += static_cast<int>(tokens.size());

    auto next = tokens.begin();
    if (last < result.records.size()) {
      TitleRecord& r = result.records[last];
      // A line longer than the program writes (another program's) is left as it stands, as is
      // one that fails the showtime check, which does not look at the length.
      if (r.data.size() <= static_cast<size_t>(MaxDataLength) &&
          FindShowtimeFaults(r.data).result == 0) {
        size_t count = SplitShowtimeList(r.data).size();
        bool changed = false;
        for (; next != tokens.end() && HasRoom(r.data, count, *next); ++next, ++count) {
          r.data += ' ';
          r.data += *next;
          changed = true;
        }
        result.changedRecords += changed;
      }
    }
    while (next != tokens.end()) {
      TitleRecord r{title, ""};
      for (size_t count = 0; next != tokens.end() && HasRoom(r.data, count, *next);
           ++next, ++count) {
        r.data += ' ';
        r.data += *next;
      }
      result.records.push_back(std::move(r));
      ++result.newRecords;
    }
  }
  return result;
}

}  // namespace kdl::cli
