/*
 * Computes a roll in memory, without touching the disk. RollShowings rewrites the showtime lines
 * and notes for each surviving record which old one it came from. RolledContent then uses that
 * mapping to pick between the old bytes and freshly written ones, so it must be given the same
 * content the roll was computed from.
 */
#include "cli/MonthRoll.h"

#include <string>
#include <string_view>

#include "records/ShowtimeSyntax.h"

namespace kdl::cli {

RollResult RollShowings(const std::vector<TitleRecord>& current, int days) {
  RollResult result;
  result.records.reserve(current.size());
  for (size_t i = 0; i < current.size(); ++i) {
    const TitleRecord& record = current[i];
    const std::vector<ListedShowtime> tokens = SplitShowtimeList(record.data);
    // With days 0 the records come back unchanged and unchecked, so badRecords stays empty too.
    if (tokens.empty() || days == 0) {
      result.records.push_back(record);
      result.from.push_back(i);
      continue;
    }
    // Checked before any date is worked out: one faulty token keeps the whole record, its good
    // tokens included, from being moved.
    if (FindShowtimeFaults(record.data).result != 0) {
      result.badRecords.push_back(i);
      result.records.push_back(record);
      result.from.push_back(i);
      continue;
    }
    // Each kept token is written back with the blanks that stood before it; what follows the
    // last token (trailing blanks) stays too.
    std::string data;
    size_t end = 0;  // just past the previous token
    bool kept = false;
    for (const ListedShowtime& t : tokens) {
      // Positions count from 1, string offsets from 0.
      const size_t start = t.position - 1;
      // The key's digits above the last four are the date. Rolling by 28 days, date 28 is dropped
      // and 39 becomes 11, written as two digits below.
      const int date = ShowtimeKey(t.token) / 10000;
      if (date <= days) {
        ++result.dropped;
      } else {
        const int lowered = date - days;
        data.append(record.data, end, start - end);
        data += ShowtimeChannel(t.token);
        data += static_cast<char>('0' + lowered / 10);
        data += static_cast<char>('0' + lowered % 10);
        data += ShowtimeDdhhmm(t.token).substr(2);
        ++result.moved;
        kept = true;
      }
      // Moves past dropped tokens as well, so their own text and the blanks before them are not
      // copied along with the next kept token.
      end = start + t.token.size();
    }
    if (!kept) {
      ++result.removedRecords;
      continue;
    }
    data.append(record.data, end, std::string::npos);
    result.records.push_back({record.title, std::move(data)});
    result.from.push_back(i);
  }
  return result;
}

TitleFileContent RolledContent(const TitleFileContent& old, const RollResult& roll) {
  TitleFileContent rolled;
  rolled.records = roll.records;
  rolled.tail = old.tail;
  for (size_t i = 0; i < roll.records.size(); ++i) {
    const size_t was = roll.from[i];
    const TitleRecord& r = roll.records[i];
    // Removed records shift the numbers, so the old bytes are looked up through `from`. A record
    // is compared by content, and one that has changed, or has no stored bytes, is written anew.
    if (was < old.bytes.size() && r == old.records[was]) {
      rolled.bytes.push_back(old.bytes[was]);
    } else {
      rolled.bytes.push_back(r.title + "\r\n" + r.data + "\r\n");
    }
  }
  return rolled;
}

bool HoldsShowings(const std::vector<TitleRecord>& records) {
  for (const TitleRecord& r : records) {
    if (!SplitShowtimeList(r.data).empty()) return true;
  }
  return false;
}

}  // namespace kdl::cli
