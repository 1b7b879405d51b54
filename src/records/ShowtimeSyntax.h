// The showtime token and the showtime list of a CURRFIL data line, shared by every screen that
// writes or reads showtimes. Pure rules: nothing here draws or reads a file.
//
// A token is 6 to 8 characters without blanks. Its last six are DDHHMM (date 01-39, hour 00-23,
// minute 00-59, always 24-hour time); whatever stands before them (0, 1 or 2 characters) is the
// ChannelId. The split is taken from the right, so digits in a channel are no problem: "1205190"
// followed by "0" is channel 12 on date 05 at 19:00. Digits are tested on character codes.
//
// A list is tokens separated by runs of blanks (code 32 only); blanks around it are ignored, an
// empty or all-blank line holds zero showtimes. It is valid with at most MaxShowtimesPerTitle
// tokens, each one valid.
#pragma once

#include <string_view>
#include <vector>

#include "base/Tables.h"

namespace kdl {

// The result of a list check that met more than MaxShowtimesPerTitle tokens.
inline constexpr int TooManyShowtimes = -1;

// The token rules above, the length of 6 to 8 included.
bool ShowtimeIsValid(std::string_view token);

// The two parts of a token of at least six characters, split from the right.
inline std::string_view ShowtimeChannel(std::string_view token) {
  return token.size() < 6 ? std::string_view{} : token.substr(0, token.size() - 6);
}
inline std::string_view ShowtimeDdhhmm(std::string_view token) {
  return token.size() < 6 ? token : token.substr(token.size() - 6);
}
// DDHHMM read as a decimal number (date x 10000 + hour x 100 + minute), for a valid token.
int ShowtimeKey(std::string_view token);

// One token of a list and where it stands in the line (its first character, counted from 1).
struct ListedShowtime {
  std::string_view token;
  size_t position = 0;
};
// The tokens of a data line in order, split at runs of blanks.
std::vector<ListedShowtime> SplitShowtimeList(std::string_view line);

// How many tokens of a list count, from its start, as the schedule reads a title: those before
// the first one that breaks the rules, and no more than MaxShowtimesPerTitle. The whole list
// counts only when it is valid. The schedule's channel summary counts the channels of these
// tokens, and the import's note on the channels in use counts them the same way.
size_t CountedShowtimes(const std::vector<ListedShowtime>& list);

// What is wrong with a data line, as ShowtimeListCheck finds it: the bad tokens in order (their
// numbers in the list, counted from 1, and their positions), and the result: the number of bad
// tokens (0: valid) or TooManyShowtimes. At the 21st token the check stops, so only bad tokens
// before it are listed.
struct BadShowtime {
  int number = 0;
  size_t position = 0;
  std::string_view token;
};
struct ShowtimeListFaults {
  int result = 0;
  std::vector<BadShowtime> bad;
};
ShowtimeListFaults FindShowtimeFaults(std::string_view line);

}  // namespace kdl
