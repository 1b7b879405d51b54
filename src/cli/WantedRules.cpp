/*
 * Reads the text of a WANTED file into rules, tests showings against them and describes them in
 * words. ReadWantedFile picks the file, LoadWantedRules reads it within a size limit, and
 * ReadWantedRules cuts it into lines and gives each to a fresh LineReader. The reader splits off
 * the title, derives its keys, then applies the option words, and the first error ends the whole
 * read with WantedRulesError. RuleFits later relies on what the reader ensured: from and to
 * differ, and 0 in days stands for the whole week.
 */
#include "cli/WantedRules.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/Tables.h"
#include "cli/ChannelMap.h"
#include "cli/CommandFailure.h"
#include "cli/CommandLine.h"
#include "cli/TitleMatcher.h"
#include "platform/files/InputFile.h"
#include "platform/pure/Cp437.h"
#include "records/TitleKey.h"
#include "records/TitleText.h"
#include "records/Utf8.h"

namespace kdl::cli {
namespace {

constexpr std::array<std::string_view, 7> Days = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
constexpr std::string_view OptionList =
    "the options are channel=, days=, from=, to=, first= and new, in lower case";

// Newline is not in the set because ReadWantedRules has already cut the text at each one.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Text passes only when decoding it and encoding it again gives back the same bytes.
bool IsUtf8(std::string_view text) {
  std::string again;
  for (char32_t c : DecodeUtf8(text)) AppendUtf8(again, c);
  return again == text;
}

// The text is a view into the line; the offset lets Unquoted cut a title of several words out of
// the line with its inner blanks as written.
struct Word {
  std::string_view text;
  size_t start = 0;
  size_t End() const { return start + text.size(); }
};

// The words of a line from `at` on, up to a word that starts a comment.
std::vector<Word> Words(std::string_view line, size_t at) {
  std::vector<Word> words;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (at == start) break;
    // Only a '#' that begins a word starts a comment, so a title such as C# keeps its last
    // character.
    if (line[start] == '#') break;
    words.push_back({line.substr(start, at - start), start});
  }
  return words;
}

// "new", or lower-case letters and "=": what an unquoted title cannot be followed by.
bool LooksLikeOption(std::string_view word) {
  // Misspelt names count as well: chanel=B2 looks like an option and so reaches the unknown option
  // message instead of becoming part of a title. A word such as 2=3 does not count.
  if (word == "new") return true;
  const size_t equals = word.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  return std::all_of(word.begin(), word.begin() + static_cast<long>(equals),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Empty items are kept so that the callers can refuse them: "B2,,F4" gives three items with an
// empty one in the middle, and an empty value gives one empty item.
std::vector<std::string_view> Items(std::string_view value) {
  std::vector<std::string_view> items;
  for (;;) {
    const size_t comma = value.find(',');
    items.push_back(value.substr(0, comma));
    if (comma == std::string_view::npos) return items;
    value.remove_prefix(comma + 1);
  }
}

std::optional<int> DayNumber(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  const std::string upper = UpperCaseInput(text);
  for (size_t d = 0; d < Days.size(); ++d) {
    if (upper == Days[d]) return static_cast<int>(d);
  }
  return std::nullopt;
}

// False for empty text, so the number conversions that follow this check always have a digit to
// read.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// H:MM or HH:MM as minutes of the day; 24:00 too when `endOfDay` is allowed.
std::optional<int> ClockMinutes(std::string_view text, bool endOfDay) {
  // The hour may have one or two digits but the minutes need two: 7:05 gives 7 * 60 + 5 = 425,
  // while 7:5 is refused. The short lengths also keep std::stoi within range.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
  const std::string_view hh = text.substr(0, colon), mm = text.substr(colon + 1);
  if (!AllDigits(hh) || !AllDigits(mm) || mm.size() != 2) return std::nullopt;
  const int hour = std::stoi(std::string(hh)), minute = std::stoi(std::string(mm));
  if (minute > 59) return std::nullopt;
  if (hour < 24) return hour * 60 + minute;
  if (endOfDay && hour == 24 && minute == 0) return MinutesPerDay;
  return std::nullopt;
}

// The inverse of ClockMinutes, always with two hour digits. For 1095 the digits are 1095 / 600 =
// 1, 18 % 10 = 8, 15 / 10 = 1 and 1095 % 10 = 5, so 18:15; the last step works because 60 is a
// multiple of 10. The colon at index 2 comes from the fill.
std::string Clock(int minutes) {
  std::string out(5, ':');
  out[0] = static_cast<char>('0' + minutes / 600);
  out[1] = static_cast<char>('0' + minutes / 60 % 10);
  out[3] = static_cast<char>('0' + minutes % 60 / 10);
  out[4] = static_cast<char>('0' + minutes % 10);
  return out;
}

// Serves one line only, since seen_ gathers the options met so far. It keeps a view of the line,
// which must stay alive while Read runs.
class LineReader {
 public:
  LineReader(std::string_view line, std::string where) : line_(line), where_(std::move(where)) {}

  // Gives nullopt for a blank or comment line. The keys are made before the options are applied,
  // so a bad title is reported ahead of a bad option.
  std::optional<WantedRule> Read(int lineNumber) {
    size_t at = 0;
    while (at < line_.size() && IsBlank(line_[at])) ++at;
    if (at == line_.size() || line_[at] == '#') return std::nullopt;
    WantedRule rule;
    rule.line = lineNumber;
    std::vector<Word> options;
    if (line_[at] == '"') {
      options = Quoted(at + 1, rule);
    } else {
      options = Unquoted(at, rule);
    }
    Keys(rule);
    for (const Word& w : options) Option(w.text, rule);
    // Compared after all options because either side may be a default: to=00:00 alone meets the
    // default from of 0 and is refused, whereas to=24:00 is 1440 and passes. Equal bounds would
    // make a window that RuleFits never finds a showing in.
    if (rule.from == rule.to) {
      Fail("from=" + Clock(rule.from) + " to=" + Clock(rule.to) +
           " leaves no time between them; leave out to= for the rest of the day");
    }
    return rule;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw WantedRulesError(where_ + ": " + what);
  }

  // A title in quotes from `at` (just after the opening quote); the words after it.
  std::vector<Word> Quoted(size_t at, WantedRule& rule) {
    bool closed = false, star = false;
    while (at < line_.size()) {
      const char c = line_[at++];
      // An escaped character is added as it stands and clears star, so "A\*" is a title ending in
      // a plain asterisk while "A*" is a prefix. A backslash that ends the line has nothing to
      // escape and falls through as an ordinary character.
      if (c == '\\' && at < line_.size()) {
        rule.title += line_[at++];
        star = false;
        continue;
      }
      if (c == '"') {
        closed = true;
        break;
      }
      rule.title += c;
      // Holds only for the latest character, so an asterisk in the middle of a title does not make
      // a prefix.
      star = c == '*';
    }
    if (!closed) Fail("the title's closing \" is missing");
    if (at < line_.size() && line_[at] == '*') {
      Fail("the * of a prefix goes inside the quotes: \"" + rule.title + "*\"");
    }
    if (at < line_.size() && !IsBlank(line_[at]))
      Fail("a blank must follow the title's closing \"");
    if (star) {
      // The asterisk was added to the title in the loop and must go before the keys are made.
      rule.prefix = true;
      rule.title.pop_back();
    }
    rule.title = std::string(Trim(rule.title));
    return Words(line_, at);
  }

  // A title without quotes: the first word when options follow, else the whole line.
  std::vector<Word> Unquoted(size_t at, WantedRule& rule) {
    std::vector<Word> words = Words(line_, at);
    if (words.empty()) return {};  // a '#' at the start was handled; cannot happen
    const std::string_view head = words.front().text;
    // `new` is not in this list, so a line that begins with it has it as the title or its first
    // word.
    for (std::string_view name : {"channel=", "days=", "from=", "to=", "first="}) {
      if (head.substr(0, name.size()) == name)
        Fail("the line starts with an option; the title comes first");
    }
    // The search starts at the second word, as the first always belongs to the title. News
    // days=MON stops at 1 and splits there; Law & Order finds no option, reaches 3 and is the
    // title whole.
    size_t firstOption = 1;
    while (firstOption < words.size() && !LooksLikeOption(words[firstOption].text)) ++firstOption;
    if (firstOption > 1 && firstOption < words.size()) {
      const Word& first = words.front();
      const Word& last = words[firstOption - 1];
      Fail("a title of several words is written in quotes when options follow it: \"" +
           std::string(line_.substr(first.start, last.End() - first.start)) + "\" " +
           std::string(words[firstOption].text));
    }
    const size_t titleWords = std::min(firstOption, words.size());
    // Cut from the line rather than joined from words, which keeps the blanks between them and
    // still leaves out a trailing comment.
    std::string_view title =
        line_.substr(words.front().start, words[titleWords - 1].End() - words.front().start);
    if (!title.empty() && title.back() == '*') {
      rule.prefix = true;
      title.remove_suffix(1);
    }
    rule.title = std::string(Trim(title));
    return {words.begin() + static_cast<long>(titleWords), words.end()};
  }

  void Keys(WantedRule& rule) {
    if (Trim(rule.title).empty()) {
      Fail(rule.prefix
               ? "a * alone would take every title: write the beginning of a title before it"
               : "the title is empty");
    }
    const std::u32string title = DecodeUtf8(rule.title);
    // The length is counted in decoded characters, not in UTF-8 bytes, so accented letters do not
    // count twice.
    if (title.size() > static_cast<size_t>(MaxTitleLength)) {
      Fail("the title is longer than the " + std::to_string(MaxTitleLength) +
           " characters a title may have");
    }
    rule.exactKey = ExactTitleKey(title);
    rule.looseKey = LooseTitleKey(title, TitleFileHolds);
    // An empty loose key must not get through: as a prefix it would be the beginning of every
    // title's key.
    if (rule.exactKey.empty() || rule.looseKey.empty()) {
      Fail("the title '" + rule.title + "' leaves nothing to match a programme by");
    }
  }

  void Option(std::string_view word, WantedRule& rule) {
    if (word == "new") {
      Once("new");
      rule.newOnly = true;
      return;
    }
    const size_t equals = word.find('=');
    // A word without '=' gets an empty name and so ends in the unknown option branch.
    const std::string name(word.substr(0, equals == std::string_view::npos ? 0 : equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : word.substr(equals + 1);
    if (name == "channel") {
      Once(name);
      Channels(value, rule);
    } else if (name == "days") {
      Once(name);
      DaysOf(value, rule);
    } else if (name == "from" || name == "to") {
      Once(name);
      // Only to= may be 24:00, the end of the day; no showing can start then, so from= stops at
      // 23:59.
      const std::optional<int> minutes = ClockMinutes(value, name == "to");
      if (!minutes) {
        Fail("'" + std::string(word) + "' is not a time: " + name + "=HH:MM, 00:00 to " +
             (name == "to" ? "24:00" : "23:59"));
      }
      (name == "from" ? rule.from : rule.to) = *minutes;
    } else if (name == "first") {
      Once(name);
      if (!AllDigits(value))
        Fail("'" + std::string(word) + "' is not a number: first=N, such as first=3");
      // A value of more than six digits is not converted but replaced by 4001, which leads to the
      // message for too many showings instead of an overflow in std::stol.
      const long n = value.size() > 6 ? MostFirst + 1L : std::stol(std::string(value));
      if (n == 0) Fail("first=0 would keep no showing: N is 1 or more");
      if (n > MostFirst) {
        Fail("'" + std::string(word) + "' is more than the " + std::to_string(MostFirst) +
             " showings CURRFIL can hold");
      }
      rule.first = static_cast<int>(n);
    } else {
      Fail("unknown option '" + std::string(word) + "'; " + std::string(OptionList));
    }
  }

  // Called before an option's value is read, so a repeated option is refused whatever its second
  // value is, even an equal one.
  void Once(const std::string& name) {
    if (std::find(seen_.begin(), seen_.end(), name) != seen_.end()) {
      Fail("'" + name + (name == "new" ? "" : "=") + "' is given twice");
    }
    seen_.push_back(name);
  }

  void Channels(std::string_view value, WantedRule& rule) {
    if (value.empty()) Fail("channel= names no channel: channel=CH[,CH...]");
    for (std::string_view item : Items(value)) {
      const std::optional<std::string> channel = ChannelFromText(item, false);
      if (!channel) {
        Fail(item.empty() ? "an empty channel in channel=" + std::string(value)
                          : "'" + std::string(item) +
                                "' is not a KDL channel: 1 or 2 characters of code page 437");
      }
      // A channel listed twice is kept once, in the place where it first stood, so DescribeOptions
      // names it once.
      if (std::find(rule.channels.begin(), rule.channels.end(), *channel) == rule.channels.end()) {
        rule.channels.push_back(*channel);
      }
    }
  }

  void DaysOf(std::string_view value, WantedRule& rule) {
    if (value.empty()) Fail("days= names no day: days=DAY[-DAY][,...], such as days=MON-FRI");
    for (std::string_view item : Items(value)) {
      const size_t dash = item.find('-');
      const std::optional<int> first = DayNumber(item.substr(0, dash));
      const std::optional<int> last =
          dash == std::string_view::npos ? first : DayNumber(item.substr(dash + 1));
      if (!first || !last) {
        Fail("'" + std::string(item) + "' is not a day or a range of days: MON, TUE, WED, THU, " +
             "FRI, SAT or SUN, or two of them joined by '-'");
      }
      // Steps round the week until the last day is set, so a range may pass Sunday: FRI-MON sets
      // bits 4, 5, 6 and 0. A single day has first equal to last and stops after one step.
      for (int d = *first;; d = (d + 1) % 7) {
        rule.days |= 1u << d;
        if (d == *last) break;
      }
    }
    // All seven days are stored as 0, the same form as a rule without days=, so both are described
    // alike.
    if (rule.days == 0x7F) rule.days = 0;
  }

  std::string_view line_;
  std::string where_;
  std::vector<std::string> seen_;
};

}  // namespace

std::vector<WantedRule> ReadWantedRules(std::string_view text, const std::string& fileName) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<WantedRule> rules;
  int lineNumber = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so that the number in messages and in the rule is
    // the one an editor shows.
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The rest is emptied when no newline is left, which ends the loop after a last line without
    // one.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = fileName + ":" + std::to_string(lineNumber);
    if (line.size() > MostWantedLineBytes) {
      throw WantedRulesError(where + ": a line of more than " +
                             std::to_string(MostWantedLineBytes) + " bytes");
    }
    if (!IsUtf8(line)) throw WantedRulesError(where + ": not UTF-8, as a WANTED file is written");
    if (std::optional<WantedRule> rule = LineReader(line, where).Read(lineNumber)) {
      rules.push_back(std::move(*rule));
    }
  }
  return rules;
}

std::vector<WantedRule> LoadWantedRules(const std::string& path) {
  InputFile in(path);
  std::string text;
  char buffer[8192];
  for (size_t n; (n = in.Read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, n);
    // Checked after each block, so reading stops at most one buffer past the limit instead of
    // taking in the whole of a huge file.
    if (static_cast<long long>(text.size()) > MostWantedFileBytes) {
      throw WantedRulesError(in.Name() + ": more than " +
                             std::to_string(MostWantedFileBytes >> 20) +
                             " MiB, too large for a file of rules");
    }
  }
  return ReadWantedRules(text, in.Name());
}

std::vector<WantedRule> ReadWantedFile(const std::optional<std::string>& given) {
  const std::string file = WantedFileName(given);
  // Only the default file may be missing without complaint; a file that was named goes on to be
  // opened, and its absence is then a failure.
  if (!given && !FileExists(file)) return {};
  // The inner call handles the file that cannot be read and the outer one the line that cannot be,
  // each with its own exit status.
  return FailingAs<WantedRulesError>(ExitUsage, [&] {
    return FailingAs<InputFailure>(ExitFailed, [&] { return LoadWantedRules(file); });
  });
}

bool RuleFits(const WantedRule& rule, const ShowingFacts& showing) {
  if (rule.newOnly && showing.shownBefore) return false;
  if (!rule.channels.empty() && std::find(rule.channels.begin(), rule.channels.end(),
                                          showing.channel) == rule.channels.end()) {
    return false;
  }
  int day = showing.weekday;
  // With from=22:00 and to=02:00, a start on Saturday at 01:00 is minute 60, below 120, so its day
  // becomes (5 + 6) % 7 = 4, FRI. A start at 10:00 lies in the gap and is refused, and one at
  // 23:00 keeps its own day.
  if (rule.OverMidnight()) {
    if (showing.minute < rule.to) {
      day = (day + 6) % 7;  // after midnight: the window opened the day before
    } else if (showing.minute < rule.from) {
      return false;
    }
  } else if (showing.minute < rule.from || showing.minute >= rule.to) {
    return false;
  }
  return rule.days == 0 || (rule.days & (1u << day)) != 0;
}

// Each turn takes one run of set days. Two days in a row are joined by a comma and three or more
// by a dash, and runs do not wrap, so a rule written as FRI-MON reads "MON,FRI-SUN".
std::string DescribeDays(unsigned days) {
  if (days == 0 || days == 0x7F) return "every day";
  std::string out;
  for (int d = 0; d < 7;) {
    if (!(days & (1u << d))) {
      ++d;
      continue;
    }
    int last = d;
    while (last + 1 < 7 && (days & (1u << (last + 1)))) ++last;
    if (!out.empty()) out += ',';
    out += Days[static_cast<size_t>(d)];
    if (last == d + 1) out += "," + std::string(Days[static_cast<size_t>(last)]);
    if (last > d + 1) out += "-" + std::string(Days[static_cast<size_t>(last)]);
    d = last + 1;
  }
  return out;
}

std::string DescribeOptions(const WantedRule& rule) {
  std::string out;
  if (rule.channels.empty()) {
    out = "any channel";
  } else {
    out = "channels ";
    for (size_t i = 0; i < rule.channels.size(); ++i) {
      out += (i ? "," : "") + Cp437ToUtf8(rule.channels[i]);
    }
  }
  out += rule.days ? "; days " + DescribeDays(rule.days) : std::string("; any day");
  // Both bounds are printed as soon as one differs from its default, so from=18:00 alone reads
  // "from 18:00 to 24:00".
  if (rule.from == 0 && rule.to == MinutesPerDay) {
    out += "; any time";
  } else {
    out += "; from " + Clock(rule.from) + " to " + Clock(rule.to);
    if (rule.OverMidnight()) out += " (over midnight)";
  }
  out += rule.first ? "; first " + std::to_string(rule.first) : "; every showing";
  out += rule.newOnly ? "; new only" : "; shown before too";
  return out;
}

}  // namespace kdl::cli
