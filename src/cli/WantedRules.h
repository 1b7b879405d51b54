// The rules of a WANTED file: which showings of a title KDL import-xmltv takes.
//
// One rule a line; blank lines and lines that start with '#' are left alone, and a word that
// starts with '#' ends a line's rule (a comment). The file is UTF-8 (a byte-order mark at its
// start is skipped); lines may end in CR LF.
//
//   TITLE [channel=CH[,CH...]] [days=DAY[-DAY][,...]] [from=HH:MM] [to=HH:MM] [first=N] [new]
//
// TITLE is written as titles are spelt anywhere. A title of several words is put in double
// quotes when options follow it ("Law & Order" days=SAT,SUN; inside the quotes a backslash makes
// the next character plain, so \" is a quote); a line without options is the title whole. The
// options are written in lower case; a word after the first that is "new" or starts with
// lower-case letters and "=" is an option, so an unquoted title of several words followed by one
// is refused with a hint. A TITLE ending in '*' (inside the quotes) is a prefix: it takes every
// title whose loose key starts with the loose key of the rest.
//
// channel= names KDL channels (1 or 2 characters, as the channel map gives them, case counting);
// days= the weekdays of the local start, MON to SUN in either case, with ranges (MON-FRI; FRI-MON
// runs over the weekend); from= and to= bound the local start time, from= included and to= not
// (to=24:00 is the end of the day; a to= earlier than from= runs over midnight, and days= then
// names the day on which the window opens, so days=FRI from=22:00 to=02:00 takes Saturday's
// 01:00); first=N (1 to 4000) keeps at most N of the showings the rule takes in CURRFIL, the
// earliest; new leaves out programmes marked as shown before.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/Calendar.h"

namespace kdl::cli {

inline constexpr int MinutesPerDay = 24 * 60;
inline constexpr int MostFirst = 4000;  // every showing CURRFIL can hold (200 x 20)
inline constexpr size_t MostWantedLineBytes = 4096;

struct WantedRule {
  int line = 0;             // its line in the file, counted from 1
  std::string title;        // as written (UTF-8), without quotes, escapes and the prefix '*'
  bool prefix = false;      // the title ended in '*'
  std::u32string exactKey;  // the title keys of `title`
  std::u32string looseKey;
  std::vector<std::string> channels;  // KDL channels in code page 437; empty: every channel
  unsigned days = 0;                  // bit 0 MON ... bit 6 SUN; 0: every day
  int from = 0;                       // minutes of the day: the start is at or after `from`
  int to = MinutesPerDay;             // and before `to` (over midnight when to < from)
  int first = 0;                      // 0: every showing; else at most this many in CURRFIL
  bool newOnly = false;               // leaves out programmes shown before

  bool OverMidnight() const { return to < from; }
};

// A line that cannot be read: what() is "FILE:LINE: what is wrong".
struct WantedRulesError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The rules of a WANTED file's text, in file order; throws WantedRulesError at the first line
// that cannot be read.
std::vector<WantedRule> ReadWantedRules(std::string_view text, const std::string& fileName);

// The rules of the file at `path` (of at most MostWantedFileBytes); throws InputFailure when it
// cannot be read, WantedRulesError when a line cannot be.
inline constexpr long long MostWantedFileBytes = 1 << 20;
std::vector<WantedRule> LoadWantedRules(const std::string& path);

// The file of rules beside CURRFIL, unless another is given.
inline constexpr const char* DefaultWantedFile = "WANTED";
inline std::string WantedFileName(const std::optional<std::string>& given) {
  return given.value_or(DefaultWantedFile);
}

// The import's rules: those of `given`, or of WANTED when there is one (none without it). A
// file that cannot be read fails the subcommand with status 1, a line that cannot be read with
// status 2, as a wrong command line (CommandFailure).
std::vector<WantedRule> ReadWantedFile(const std::optional<std::string>& given);

// What is known of a showing when its rules are asked.
struct ShowingFacts {
  std::string_view channel;  // the KDL channel, code page 437
  int weekday = 0;           // of the local start date: 0 MON ... 6 SUN
  int minute = 0;            // of the local start time: 0 to 1439
  bool shownBefore = false;  // marked <previously-shown>
};

// The weekday of a date as the rules count it.
inline int RuleWeekday(const CalendarDate& date) {
  return (Weekday(date) + 6) % 7;
}

// True when the rule's channels, days, window and `new` take the showing (first= aside).
bool RuleFits(const WantedRule& rule, const ShowingFacts& showing);

// The rule's options as the reader understood them, each said even when left at its default:
// "channels B2,F4; days MON-FRI; from 18:00 to 02:00 (over midnight); first 3; new only", or
// "any channel; any day; any time; every showing; shown before too".
std::string DescribeOptions(const WantedRule& rule);

// Days as a list with ranges in the week's order from Monday: "MON-FRI", "SAT,SUN", "every day".
std::string DescribeDays(unsigned days);

}  // namespace kdl::cli
