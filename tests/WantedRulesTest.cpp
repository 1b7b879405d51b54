// The reader of WANTED files and what a rule fits: tables of lines, errors and showings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/TitleMatcher.h"
#include "cli/WantedRules.h"
#include "records/TitleKey.h"

namespace kdl::test {
namespace {

using cli::ReadWantedRules;
using cli::WantedRule;
using cli::WantedRulesError;

// One bit for each day, Monday lowest, so weekday number d of the showings further down is the bit
// 1 << d: Saturday is 5 and 1 << 5 is 32. A range is the sum of its bits, MON-FRI being 1+2+4+8+16
// = 31.
constexpr unsigned Mon = 1, Tue = 2, Wed = 4, Thu = 8, Fri = 16, Sat = 32, Sun = 64;

// Times are minutes after midnight: At(9, 30) is 570. The end of the day is 24 * 60 = 1440, one
// past the last minute a showing can start in, 23:59 or 1439.
int At(int hour, int minute) {
  return hour * 60 + minute;
}

TEST(WantedRules, LinesAsRead) {
  // The defaults are what a line without options must give. A row that names only line and title
  // therefore still checks that no limit was set by accident.
  struct Case {
    std::string line;
    std::string title;
    // Set by an unescaped '*' at the end of the title. The star is then no part of the title, nor
    // is a blank before it: "Law & Order *" is stored as "Law & Order". Stars further in, as in
    // M*A*S*H, are plain characters.
    bool prefix = false;
    // Names are held as code page 437 bytes, not UTF-8, in the order written and without repeats:
    // TC,TC leaves one entry.
    std::vector<std::string> channels = {};
    // Zero stands for no limit, and a range over the whole week is stored as 0 too, not as 127. A
    // range may run past Sunday: FRI-MON is 16+32+64+1 = 113.
    unsigned days = 0;
    // A window may end at a smaller number than it starts: 22:00 to 02:00 is 1320 to 120, which
    // means over midnight, so from <= to must not be assumed. In first, 0 means no limit; it can
    // only come from leaving the option out, since first=0 is refused as an error.
    int from = 0, to = 24 * 60, first = 0;
    bool newOnly = false;
  };
  const std::vector<Case> cases = {
      {"Casablanca", "Casablanca"},
      {"  Law & Order  ", "Law & Order"},  // no options: the whole line, blanks around it aside
      {"Law & Order: Special Victims Unit", "Law & Order: Special Victims Unit"},
      {"\"Law & Order\" days=SAT,SUN", "Law & Order", false, {}, Sat | Sun},
      {"Casablanca channel=TC", "Casablanca", false, {"TC"}},
      {"Casablanca channel=TC,13,5", "Casablanca", false, {"TC", "13", "5"}},
      {"Casablanca channel=TC,TC", "Casablanca", false, {"TC"}},
      {"Casablanca channel=\xc3\xa9", "Casablanca", false, {"\x82"}},  // é in code page 437
      {"News days=MON-FRI", "News", false, {}, Mon | Tue | Wed | Thu | Fri},
      {"News days=mon-wed,sun", "News", false, {}, Mon | Tue | Wed | Sun},
      {"News days=FRI-MON", "News", false, {}, Fri | Sat | Sun | Mon},  // over the weekend
      {"News days=SUN-SUN", "News", false, {}, Sun},
      {"News days=MON-SUN", "News", false, {}, 0},  // every day is no limit
      {"News from=18:00", "News", false, {}, 0, At(18, 0)},
      {"News to=9:30", "News", false, {}, 0, 0, At(9, 30)},
      {"News from=06:00 to=24:00", "News", false, {}, 0, At(6, 0), 24 * 60},
      {"News from=22:00 to=02:00", "News", false, {}, 0, At(22, 0), At(2, 0)},  // over midnight
      {"News first=3", "News", false, {}, 0, 0, 24 * 60, 3},
      {"News first=4000", "News", false, {}, 0, 0, 24 * 60, 4000},
      {"News first=007", "News", false, {}, 0, 0, 24 * 60, 7},
      {"News new", "News", false, {}, 0, 0, 24 * 60, 0, true},
      {"\"Doctor Who\" new first=2 channel=B1 to=21:00 from=19:00 days=SAT",
       "Doctor Who",
       false,
       {"B1"},
       Sat,
       At(19, 0),
       At(21, 0),
       2,
       true},
      {"\"Law & Order*\"", "Law & Order", true},
      {"\"Law & Order *\" channel=11", "Law & Order", true, {"11"}},
      {"Law & Order*", "Law & Order", true},  // no options: the whole line, a prefix
      {"Star* first=2", "Star", true, {}, 0, 0, 24 * 60, 2},
      {"\"M*A*S*H\"", "M*A*S*H", false},
      {"\"Wild \\\"West\\\"\" new", "Wild \"West\"", false, {}, 0, 0, 24 * 60, 0, true},
      {"\"Stars\\*\"", "Stars*", false},  // an escaped '*' is the title's own
      {"\"# hash\" first=1", "# hash", false, {}, 0, 0, 24 * 60, 1},
      {"Psycho new # the film, only when it is not a rerun",
       "Psycho",
       false,
       {},
       0,
       0,
       24 * 60,
       0,
       true},
      {"Something New", "Something New"},  // an option is written in lower case
      {"E=MC\xc2\xb2", "E=MC\xc2\xb2"},    // the first word is always the title's
      {"\tCasablanca\tchannel=TC\r", "Casablanca", false, {"TC"}},
      {"8\xc2\xbd days=SAT", "8\xc2\xbd", false, {}, Sat},
      {std::string(72, 'x'), std::string(72, 'x')},  // as long as a title may be
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<WantedRule> rules;
    // A failed ASSERT leaves the whole test, so the rows after it are not run; the trace above
    // tells which line was being read.
    ASSERT_NO_THROW(rules = ReadWantedRules(c.line, "WANTED"));
    // This must hold before rules[0] is touched, because indexing an empty vector is undefined.
    ASSERT_EQ(rules.size(), 1u);
    const WantedRule& r = rules[0];
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.prefix, c.prefix);
    EXPECT_EQ(r.channels, c.channels);
    EXPECT_EQ(r.days, c.days);
    EXPECT_EQ(r.from, c.from);
    EXPECT_EQ(r.to, c.to);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.newOnly, c.newOnly);
    // Keys are made from the title as stored, after quotes, escapes and the prefix star are taken
    // off. For "Law & Order*" the exact key is "law & order" and the loose one "law and order",
    // with no trace of the star.
    EXPECT_EQ(r.exactKey, ExactTitleKey(DecodeUtf8(c.title)));
    EXPECT_EQ(r.looseKey, LooseTitleKey(DecodeUtf8(c.title), cli::TitleFileHolds));
  }
}

// Skipped lines still count, so a rule carries its line number in the file, not its position among
// the rules.
TEST(WantedRules, CommentsBlankLinesAndLineNumbers) {
  const std::string text =
      "\xEF\xBB\xBF# my wishes\r\n"
      "\r\n"
      "Casablanca\r\n"
      "   # an indented comment\n"
      "\t \n"
      "\"The Twilight Zone\" days=MON-FRI   # weekdays\n"
      "Psycho new";  // no line end at the end of the file
  const std::vector<WantedRule> rules = ReadWantedRules(text, "WANTED");
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].title, "Casablanca");
  EXPECT_EQ(rules[0].line, 3);
  EXPECT_EQ(rules[1].title, "The Twilight Zone");
  EXPECT_EQ(rules[1].line, 6);
  EXPECT_EQ(rules[2].title, "Psycho");
  EXPECT_EQ(rules[2].line, 7);
  // A file without rules is not an error: the reader returns an empty list and does not throw.
  EXPECT_TRUE(ReadWantedRules("", "WANTED").empty());
  EXPECT_TRUE(ReadWantedRules("# nothing but a comment\n\n", "WANTED").empty());
}

TEST(WantedRules, LinesThatCannotBeRead) {
  struct Case {
    std::string text;
    // Compared in full, so a change of wording in the reader has to be made here as well. The path
    // and line number are put before it by the check below.
    std::string message;
  };
  const std::string good = "Casablanca\n# a comment\n";  // lines 1 and 2
  // Several rows sit just past a limit: "News " and 4092 letters make 4097 bytes, one over 4096,
  // and 73 letters are one over the longest title. Numbers are judged by value, so first=000 is
  // reported as first=0, and twenty digits, too many for 64 bits, must still be reported as above
  // 4000 and not wrap round. For to=00:00 the missing from= counts as 00:00, so the window runs
  // from 0 to 0 and is empty.
  const std::vector<Case> cases = {
      {"Casablanca chanel=TC",
       "unknown option 'chanel=TC'; the options are channel=, days=, from=, to=, first= and new, "
       "in lower case"},
      {"\"Casablanca\" extra",
       "unknown option 'extra'; the options are channel=, days=, from=, "
       "to=, first= and new, in lower case"},
      {"\"Casablanca\" NEW",
       "unknown option 'NEW'; the options are channel=, days=, from=, to=, "
       "first= and new, in lower case"},
      {"Law & Order days=SAT",
       "a title of several words is written in quotes when options follow it: \"Law & Order\" "
       "days=SAT"},
      {"Doctor Who new",
       "a title of several words is written in quotes when options follow it: "
       "\"Doctor Who\" new"},
      {"days=SAT Casablanca", "the line starts with an option; the title comes first"},
      {"\"Law & Order days=SAT", "the title's closing \" is missing"},
      {"\"Law & Order\"* days=SAT", "the * of a prefix goes inside the quotes: \"Law & Order*\""},
      {"\"Law & Order\"days=SAT", "a blank must follow the title's closing \""},
      {"\"\" new", "the title is empty"},
      {"\"  \"", "the title is empty"},
      {"*", "a * alone would take every title: write the beginning of a title before it"},
      {"\"*\" first=2",
       "a * alone would take every title: write the beginning of a title before it"},
      {"News days=MOM",
       "'MOM' is not a day or a range of days: MON, TUE, WED, THU, FRI, SAT or "
       "SUN, or two of them joined by '-'"},
      {"News days=MON-",
       "'MON-' is not a day or a range of days: MON, TUE, WED, THU, FRI, SAT "
       "or SUN, or two of them joined by '-'"},
      {"News days=MON,,FRI",
       "'' is not a day or a range of days: MON, TUE, WED, THU, FRI, SAT "
       "or SUN, or two of them joined by '-'"},
      {"News days=MONDAY",
       "'MONDAY' is not a day or a range of days: MON, TUE, WED, THU, FRI, "
       "SAT or SUN, or two of them joined by '-'"},
      {"News days=", "days= names no day: days=DAY[-DAY][,...], such as days=MON-FRI"},
      {"News from=25:00", "'from=25:00' is not a time: from=HH:MM, 00:00 to 23:59"},
      {"News from=24:00", "'from=24:00' is not a time: from=HH:MM, 00:00 to 23:59"},
      {"News to=24:01", "'to=24:01' is not a time: to=HH:MM, 00:00 to 24:00"},
      {"News from=18:60", "'from=18:60' is not a time: from=HH:MM, 00:00 to 23:59"},
      {"News from=1800", "'from=1800' is not a time: from=HH:MM, 00:00 to 23:59"},
      {"News from=18:0", "'from=18:0' is not a time: from=HH:MM, 00:00 to 23:59"},
      {"News from=-1:00", "'from=-1:00' is not a time: from=HH:MM, 00:00 to 23:59"},
      {"News from=", "'from=' is not a time: from=HH:MM, 00:00 to 23:59"},
      {"News from=20:00 to=20:00",
       "from=20:00 to=20:00 leaves no time between them; leave out to= for the rest of the day"},
      {"News to=00:00",
       "from=00:00 to=00:00 leaves no time between them; leave out to= for the rest of the day"},
      {"News first=0", "first=0 would keep no showing: N is 1 or more"},
      {"News first=000", "first=0 would keep no showing: N is 1 or more"},
      {"News first=-3", "'first=-3' is not a number: first=N, such as first=3"},
      {"News first=three", "'first=three' is not a number: first=N, such as first=3"},
      {"News first=", "'first=' is not a number: first=N, such as first=3"},
      {"News first=4001", "'first=4001' is more than the 4000 showings CURRFIL can hold"},
      {"News first=99999999999999999999",
       "'first=99999999999999999999' is more than the 4000 showings CURRFIL can hold"},
      {"News channel=ABC", "'ABC' is not a KDL channel: 1 or 2 characters of code page 437"},
      {"News channel=B2,ABC", "'ABC' is not a KDL channel: 1 or 2 characters of code page 437"},
      {"News channel=\xe2\x82\xac",
       "'\xe2\x82\xac' is not a KDL channel: 1 or 2 characters of "
       "code page 437"},  // the euro sign: not in code page 437
      {"News channel=B2,", "an empty channel in channel=B2,"},
      {"News channel=", "channel= names no channel: channel=CH[,CH...]"},
      {"News new new", "'new' is given twice"},
      {"News first=2 first=3", "'first=' is given twice"},
      {"News days=SAT days=SUN", "'days=' is given twice"},
      {"News \xff", "not UTF-8, as a WANTED file is written"},
      {"Caf\xe9", "not UTF-8, as a WANTED file is written"},  // Latin-1
      {"News " + std::string(4092, 'x'), "a line of more than 4096 bytes"},
      {std::string(73, 'x'), "the title is longer than the 72 characters a title may have"},
      {"\"" + std::string(73, 'x') + "*\" new",
       "the title is longer than the 72 characters a title may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // One bad line fails the whole read, although the lines before and after it are good: no
      // partial list comes back. The path serves as the label in the message.
      ReadWantedRules(good + c.text + "\nPsycho\n", "/home/me/tv/WANTED");
      // Without this a line that was wrongly accepted would pass unnoticed, since the only other
      // check is in the handler.
      ADD_FAILURE() << "read without an error";
    } catch (const WantedRulesError& e) {
      // The form is path, line, then message. An exception of another type is not caught here and
      // fails the test.
      EXPECT_EQ(std::string(e.what()), "/home/me/tv/WANTED:3: " + c.message);
    }
  }
}

// Only the options are tested: the showing given to RuleFits holds a channel, weekday, minute and
// shownBefore, but no title. Each option present must agree, as the last two rows show, where
// shownBefore alone turns a fit into a miss.
TEST(WantedRules, WhatARuleFits) {
  struct Case {
    const char* rule;
    // Compared whole and with case, so "B" does not fit channel=B2,F4. An empty channel fits only
    // a rule that names none.
    const char* channel;
    unsigned weekday;  // 0 MON ... 6 SUN
    int minute;
    // Matters only to a rule with new; the first row has it set and still fits.
    bool shownBefore;
    bool fits;
  };
  // In a window over midnight the minute decides which day is looked up. With days=FRI from=22:00
  // to=02:00, Saturday 01:00 is minute 60, below 120, so it belongs to the night before, weekday 5
  // - 1 = 4, and fits. Friday 01:00 belongs to Thursday's night and does not; Saturday 23:00 is
  // minute 1380, Saturday's own night, and does not either. The step back wraps round the week:
  // Monday, 0, goes to Sunday, 6.
  const std::vector<Case> cases = {
      {"News", "B2", 3, At(12, 0), true, true},
      {"News channel=B2,F4", "F4", 0, 0, false, true},
      {"News channel=B2,F4", "B", 0, 0, false, false},
      {"News channel=B2", "b2", 0, 0, false, false},  // channels are compared as they are
      {"News channel=B2", "", 0, 0, false, false},
      {"News days=SAT,SUN", "", 5, At(9, 0), false, true},
      {"News days=SAT,SUN", "", 4, At(23, 59), false, false},
      {"News from=18:00", "", 0, At(18, 0), false, true},
      {"News from=18:00", "", 0, At(17, 59), false, false},
      {"News from=18:00", "", 0, At(23, 59), false, true},
      {"News to=09:00", "", 0, At(8, 59), false, true},
      {"News to=09:00", "", 0, At(9, 0), false, false},  // to= is not included
      {"News from=18:00 to=23:00", "", 0, At(22, 59), false, true},
      {"News from=18:00 to=23:00", "", 0, At(23, 0), false, false},
      {"News from=22:00 to=02:00", "", 2, At(22, 0), false, true},
      {"News from=22:00 to=02:00", "", 2, At(0, 0), false, true},
      {"News from=22:00 to=02:00", "", 2, At(1, 59), false, true},
      {"News from=22:00 to=02:00", "", 2, At(2, 0), false, false},
      {"News from=22:00 to=02:00", "", 2, At(12, 0), false, false},
      // Over midnight, days= names the night's first day: Friday night runs into Saturday.
      {"News days=FRI from=22:00 to=02:00", "", 4, At(23, 0), false, true},
      {"News days=FRI from=22:00 to=02:00", "", 5, At(1, 0), false, true},
      {"News days=FRI from=22:00 to=02:00", "", 4, At(1, 0), false, false},
      {"News days=FRI from=22:00 to=02:00", "", 5, At(23, 0), false, false},
      {"News days=SUN from=23:00 to=01:00", "", 0, At(0, 30), false, true},  // Monday 00:30
      {"News new", "", 0, 0, true, false},
      {"News new", "", 0, 0, false, true},
      {"\"News\" channel=B2 days=MON from=20:00 to=21:00 new", "B2", 0, At(20, 30), false, true},
      {"\"News\" channel=B2 days=MON from=20:00 to=21:00 new", "B2", 0, At(20, 30), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " / " + c.channel + " " + std::to_string(c.weekday) + " " +
                 std::to_string(c.minute));
    // at(0) throws if the line gave no rule, which fails the test instead of reading past the end.
    const WantedRule rule = ReadWantedRules(c.rule, "WANTED").at(0);
    EXPECT_EQ(
        cli::RuleFits(rule, {c.channel, static_cast<int>(c.weekday), c.minute, c.shownBefore}),
        c.fits);
  }
}

// The description has five parts in a fixed order, channels, days, time, count and new, whatever
// order the line used. A part without a limit is spelled out, not left out.
TEST(WantedRules, RulesDescribed) {
  struct Case {
    const char* rule;
    // Channels are turned back into UTF-8 for display: the byte \x82 in the rule is shown as
    // \xc3\xa9. A window with one end given shows the default for the other, 00:00 or 24:00.
    const char* described;
  };
  const std::vector<Case> cases = {
      {"News", "any channel; any day; any time; every showing; shown before too"},
      {"\"News\" channel=B2,\xc3\xa9 days=MON-FRI from=18:00 first=3 new",
       "channels B2,\xc3\xa9; days MON-FRI; from 18:00 to 24:00; first 3; new only"},
      {"News days=SAT,SUN,WED to=09:00",
       "any channel; days WED,SAT,SUN; from 00:00 to 09:00; every showing; shown before too"},
      {"News days=FRI-TUE from=22:00 to=02:00",
       "any channel; days MON,TUE,FRI-SUN; from 22:00 to 02:00 (over midnight); every showing; "
       "shown before too"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::DescribeOptions(ReadWantedRules(c.rule, "WANTED").at(0)), c.described);
  }
  // Days come in week order, whatever order they were written in. Three or more in a row are
  // joined by '-', while two stay a list, as MON,TUE does here. A run is not carried over Sunday:
  // FRI-TUE, 16+32+64+1+2 = 115, is shown as MON,TUE,FRI-SUN.
  EXPECT_EQ(cli::DescribeDays(Mon | Tue | Thu), "MON,TUE,THU");
  EXPECT_EQ(cli::DescribeDays(Tue | Wed | Thu | Sat), "TUE-THU,SAT");
}

}  // namespace
}  // namespace kdl::test
