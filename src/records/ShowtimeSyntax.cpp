/*
 * Checks showtime tokens and cuts data lines into them. The fault check splits a line and tests
 * its tokens in order, while the count takes a list already split and stops at the first bad
 * token; both rest on the same validity test and the same limit. Tokens are views into the
 * caller's line, which must outlive them.
 */
#include "records/ShowtimeSyntax.h"

#include <string>

namespace kdl {

namespace {

bool InRange(char c, char low, char high) {
  return c >= low && c <= high;
}

}  // namespace

bool ShowtimeIsValid(std::string_view token) {
  if (token.size() < 6 || token.size() > 8) return false;
  if (token.find(' ') != std::string_view::npos) return false;
  const std::string_view t = ShowtimeDdhhmm(token);
  // Date 01 to 39.
  if (!InRange(t[0], '0', '3') || !InRange(t[1], '0', '9')) return false;
  if (t[0] == '0' && t[1] == '0') return false;
  // Hour 00 to 23.
  if (!InRange(t[2], '0', '2') || !InRange(t[3], '0', '9')) return false;
  if (t[2] == '2' && t[3] > '3') return false;
  // Minute 00 to 59.
  return InRange(t[4], '0', '5') && InRange(t[5], '0', '9');
}

int ShowtimeKey(std::string_view token) {
  int key = 0;
  // Needs a valid token, as the digits are not checked here: "12051900" gives 51900, the date's
  // leading zero being lost.
  for (char c : ShowtimeDdhhmm(token)) key = key * 10 + (c - '0');
  return key;
}

std::vector<ListedShowtime> SplitShowtimeList(std::string_view line) {
  std::vector<ListedShowtime> tokens;
  size_t at = 0;
  for (;;) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    tokens.push_back({line.substr(at, end - at), at + 1});
    at = end;
  }
  return tokens;
}

size_t CountedShowtimes(const std::vector<ListedShowtime>& list) {
  size_t counted = 0;
  while (counted < list.size() && counted < static_cast<size_t>(MaxShowtimesPerTitle) &&
         ShowtimeIsValid(list[counted].token)) {
    ++counted;
  }
  return counted;
}

ShowtimeListFaults FindShowtimeFaults(std::string_view line) {
  ShowtimeListFaults faults;
  int number = 0;
  for (const ListedShowtime& t : SplitShowtimeList(line)) {
    // The limit is tested before validity, so the token past it is never listed, though bad ones
    // before it stay in the result.
    if (++number > MaxShowtimesPerTitle) {
      faults.result = TooManyShowtimes;
      return faults;
    }
    if (!ShowtimeIsValid(t.token)) faults.bad.push_back({number, t.position, t.token});
  }
  faults.result = static_cast<int>(faults.bad.size());
  return faults;
}

}  // namespace kdl
