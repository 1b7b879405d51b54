// `KDL schedule`: what it writes is what the printer file PRN receives from the full-screen
// schedule with hard copy on the same files and choices, byte for byte; the prompts of the
// full-screen schedule become lines on standard error; the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "cli/CommandLine.h"
#include "cli/ScheduleCommand.h"
#include "harness/CommandRun.h"

namespace kdl::test {
namespace {

// 2026-12-22 15:30 UTC: the harness clock's date, 12-22-2026.
constexpr const char* HarnessDateEpoch = "1797953400";

// `KDL schedule ARGS...` through the command line front.
CommandRun RunCommand(std::vector<std::string> args, const char* epoch = HarnessDateEpoch) {
  setenv("SOURCE_DATE_EPOCH", epoch, 1);
  args.insert(args.begin(), "schedule");
  return RunKdl(std::move(args));
}

// The full-screen schedule with hard copy to the printer file PRN; `answers` are the keys for
// its prompts and the closing wait.
std::string PrinterFileOf(Harness& h, const SetupChoice& choice, const Keys& answers) {
  h.WriteFile("PRN", "");
  FilePrinter prn("PRN");
  Platform io{h.screen, h.console, h.clock, prn, h.disk};
  SetupChoice printed = choice;
  printed.hardCopy = true;
  for (const auto& k : SetupKeys(printed)) h.Press(k);
  for (const auto& k : answers) h.Press(k);
  h.screen.SetColor(7, 1);
  EXPECT_EQ(h.Run([&](Program& p, Platform&) { GenerateSchedule(p, io); }), std::nullopt);
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_EQ(h.console.Pending(), 0u) << "a prompt that was not expected";
  return h.ReadFile("PRN");
}

// A file of the source tree.
std::string SourceFile(const std::string& path) {
  const auto root = std::filesystem::path(__FILE__).parent_path().parent_path();
  std::ifstream in(root / path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Twenty tokens of one date, each a minute apart from `first` on, on channel `ch`.
std::string DayOfTokens(const std::string& ch, int date, int first, int count) {
  std::string data;
  for (int i = 0; i < count; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d20%02d", date % 100, (first + i) % 100);
    data += " " + ch + digits;
  }
  return data;
}

// A month that brings every prompt of the schedule: a title whose showtimes break the rules
// (its first token, on channel 5, still counts for the channel), 26 showings on date 03, and
// eleven channels (the summary's note); with LIBFIL missing, the library prompt too.
std::string PromptingCurrfil() {
  return Records({
      {"BAD TOKENS", " 5011900 5019900"},
      {"EARLY", " 5020700 A020800 B020900 C021000 D021100"},
      {"SERIAL ONE", DayOfTokens("E", 3, 0, 20)},
      {"-", " 030000 040100"},
      {"SERIAL TWO", DayOfTokens("F", 3, 20, 6)},
      {"LATE", " G040800 H040900 I041000 J042330"},
  });
}

struct SameAsPrinterCase {
  const char* name;
  std::string currfil;
  std::string libfil;  // empty: no LIBFIL
  SetupChoice choice;
  std::vector<std::string> args;
  Keys answers;  // the full-screen schedule's prompts, then the closing wait
  std::vector<std::string> messages;
};

TEST(ScheduleCommand, WritesWhatThePrinterFileReceives) {
  const std::string samplesCurr = SourceFile("samples/CURRFIL");
  const std::string samplesLib = SourceFile("samples/LIBFIL");
  const std::vector<SameAsPrinterCase> cases = {
      {"samples, civilian, Thursday the 1st, every date",
       samplesCurr,
       samplesLib,
       {.weekdaySteps = 1, .start = "01", .end = "39"},
       {"--month", "2026-10", "--to", "39"},
       {key::Space},
       {}},
      {"samples, military, dates 05 to 20",
       samplesCurr,
       samplesLib,
       {.weekdaySteps = 1, .military = true, .start = "05", .end = "20"},
       {"--month=2026-10", "--from=05", "--to=20", "--24h"},
       {key::Space},
       {}},
      {"fixture, defaults but the month: Tuesday the 1st, dates 01 to 32",
       FixtureCurrfil(),
       FixtureLibfil(),
       {.weekdaySteps = -1, .start = "01", .end = "32"},
       {"--month", "2026-12"},
       {key::Space},
       {}},
      {"fixture, the form's rules: 20 to 00 is 01 to 20",
       FixtureCurrfil(),
       FixtureLibfil(),
       {.weekdaySteps = 2, .start = "20", .end = "00"},
       {"--month", "2027-01", "--from", "20", "--to", "00"},
       {key::Space},
       {}},
      {"every prompt: the library, a syntax error, a 26th showing",
       PromptingCurrfil(),
       "",
       {.weekdaySteps = -1, .start = "01", .end = "39"},
       {"--month", "2026-12", "--to", "39"},
       {"C", key::Return, key::Return, key::Space},
       {"KDL schedule: There's a problem trying to read your library file (LIBFIL): cannot "
        "open LIBFIL: No such file or directory; going on without it.",
        "KDL schedule: Syntax error(s) in data for BAD TOKENS: left out of the schedule.",
        "KDL schedule: Maximum number of titles per day ( 25 ) has been exceeded for next date "
        "( 3 ). Further titles for that date left out."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.WriteFile("CURRFIL", c.currfil);
    if (!c.libfil.empty()) h.WriteFile("LIBFIL", c.libfil);
    const std::string prn = PrinterFileOf(h, c.choice, c.answers);
    ASSERT_FALSE(prn.empty());
    const CommandRun run = RunCommand(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, prn);
    std::string messages;
    for (const auto& m : c.messages) messages += m + "\n";
    EXPECT_EQ(run.err, messages);
  }
}

TEST(ScheduleCommand, FixtureMatchesThePrinterFileWorkedOutByHand) {
  // The fixture month with WED as the weekday of the 1st: December 2027.
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil());
  const CommandRun run = RunCommand({"--month", "2027-12", "--to", "39"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, SourceFile("tests/data/schedule/civilian.prn"));
}

TEST(ScheduleCommand, ADamagedLastLibraryRecordKeepsTheNotesReadBeforeIt) {
  // A LIBFIL whose last record lacks its data line: the full-screen schedule could only retry
  // the read; the subcommand prints the schedule with the notes of the records before it, as
  // the full-screen schedule prints it from the library without that record, and names it.
  Harness whole;
  whole.WriteFile("CURRFIL", FixtureCurrfil());
  whole.WriteFile("LIBFIL", FixtureLibfil());
  const std::string prn = PrinterFileOf(whole, {.weekdaySteps = -1, .end = "39"}, {key::Space});
  ASSERT_NE(prn.find("Headlines at"), std::string::npos);

  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil() + "  LATE ENTRY\r\n");
  const CommandRun run = RunCommand({"--month", "2026-12", "--to", "39"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, prn);
  EXPECT_EQ(run.err,
            "KDL schedule: LIBFIL:15: record 8 (LATE ENTRY): LIBFIL ends after a title line; "
            "going on with the 7 records before it.\n");
}

TEST(ScheduleCommand, FailuresEndWithTheirStatusAndNothingOnStandardOutput) {
  struct Case {
    const char* name;
    std::string currfil;  // empty: no CURRFIL
    int status;
    std::string message;
  };
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 1; i <= 201; ++i) many.push_back({"TITLE " + std::to_string(i), " 011900"});
  const std::vector<Case> cases = {
      {"no CURRFIL", "", 1, "KDL schedule: cannot open CURRFIL: No such file or directory\n"},
      {"201 titles", Records(many), 3,
       "KDL schedule: CURRFIL holds more than 200 titles, the most this program allows.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    if (!c.currfil.empty()) h.WriteFile("CURRFIL", c.currfil);
    h.WriteFile("LIBFIL", FixtureLibfil());
    const CommandRun run = RunCommand({});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message);
  }
}

TEST(ScheduleCommand, TwoHundredTitlesAreAllRead) {
  std::vector<std::pair<std::string, std::string>> titles;
  for (int i = 1; i <= 200; ++i) titles.push_back({"TITLE " + std::to_string(i), ""});
  titles.back().second = " 5011900";
  Harness h;
  h.WriteFile("CURRFIL", Records(titles));
  const CommandRun run = RunCommand({"--month", "2026-12"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(" 7:00pm   5  TITLE 200\n"), std::string::npos) << run.out;
}

// A stream whose writes fail, as standard output does on a full disk or a closed pipe.
struct FailingBuffer : std::streambuf {
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ScheduleCommand, OutputThatCannotBeWrittenEndsWithStatusOne) {
  // The small fixture fails at the last write; the large month (200 titles, 20 showings each,
  // every one with its notes) in the middle of the schedule. Neither is tried again.
  std::vector<std::pair<std::string, std::string>> large;
  for (int i = 1; i <= 200; ++i) large.push_back({"NEWS", DayOfTokens("5", i % 39 + 1, 0, 20)});
  for (const std::string& currfil : {FixtureCurrfil(), Records(large)}) {
    Harness h;
    h.WriteFile("CURRFIL", currfil);
    h.WriteFile("LIBFIL", FixtureLibfil());
    setenv("SOURCE_DATE_EPOCH", HarnessDateEpoch, 1);
    FailingBuffer failing;
    std::ostream out(&failing);
    std::ostringstream err;
    cli::Streams io{out, err};
    std::string name = "schedule";
    std::vector<char*> argv{name.data()};
    EXPECT_EQ(cli::RunScheduleCommand(argv, cli::ScheduleSubcommand, io), 1);
    // The last message says so, once (the large month also has dates of more than 25).
    const std::vector<std::string> lines = LinesOf(err.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("KDL schedule: cannot write standard output", 0), 0u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("cannot write") != l.npos; }),
              1);
  }
}

TEST(ScheduleCommand, WrongCommandLinesGetTheUsageAndStatusTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--month", "2026-13"}, "--month takes a month as YYYY-MM, not '2026-13'"},
      {{"--month=26-12"}, "--month takes a month as YYYY-MM, not '26-12'"},
      {{"--from", "40"}, "--from takes a date from 00 (counts as 01) to 39, not '40'"},
      {{"--to", "1x"}, "--to takes a date from 00 (counts as 01) to 39, not '1x'"},
      {{"--to", "-1"}, "--to takes a date from 00 (counts as 01) to 39, not '-1'"},
      {{"--alarm", "5"}, "unknown option '--alarm'"},
      {{"--month"}, "option '--month' needs a value"},
      {{"CURRFIL"}, "unexpected argument 'CURRFIL'"},
  };
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  for (const auto& [args, what] : cases) {
    SCOPED_TRACE(what);
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "KDL schedule: " + what +
                           " (usage: KDL schedule [--month YYYY-MM] [--from DD] [--to DD] "
                           "[--24h])\n");
  }
  const CommandRun badEpoch = RunCommand({}, "yesterday");
  EXPECT_EQ(badEpoch.status, 2);
  EXPECT_EQ(badEpoch.out, "");
  EXPECT_EQ(badEpoch.err.rfind("KDL schedule: SOURCE_DATE_EPOCH is not a number of seconds: "
                               "yesterday (usage: ",
                               0),
            0u)
      << badEpoch.err;
}

TEST(ScheduleCommand, HelpGoesToStandardOutput) {
  const CommandRun run = RunCommand({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("Usage: KDL schedule [--month YYYY-MM]", 0), 0u) << run.out;
  for (const char* option : {"--month YYYY-MM", "--from DD", "--to DD", "--24h", "Exit status"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace kdl::test
