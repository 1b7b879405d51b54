// `KDL export-ical` and its iCalendar writer: folding and escaping, the dates of a month, the
// events of a schedule (UIDs, channels, notes with their scene times), the output file and the
// exit statuses. The calendar programs themselves read its files in tests/ical/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "cli/CommandLine.h"
#include "cli/ExportIcal.h"
#include "cli/ICalendar.h"
#include "harness/CommandRun.h"

namespace kdl::test {
namespace {

using cli::EscapeText;
using cli::FoldContentLine;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

constexpr const char* Epoch = "1797953400";  // 2026-12-22 15:30:00 UTC

CommandRun Export(std::vector<std::string> args) {
  setenv("SOURCE_DATE_EPOCH", Epoch, 1);
  args.insert(args.begin(), "export-ical");
  return RunKdl(std::move(args));
}

TEST(ICalendar, FoldsBefore76OctetsWithoutSplittingACharacter) {
  const std::string a74(74, 'a');
  const struct {
    const char* name;
    std::string line;
    std::string folded;
  } cases[] = {
      {"75 octets stay one line", a74 + "b", a74 + "b\r\n"},
      {"76 octets: the 76th goes on", a74 + "bc", a74 + "b\r\n c\r\n"},
      {"a two-octet character that would end at octet 76 goes on whole", a74 + "\xC3\xA9",
       a74 + "\r\n \xC3\xA9\r\n"},
      {"one that ends at octet 75 stays", std::string(73, 'a') + "\xC3\xA9",
       std::string(73, 'a') + "\xC3\xA9\r\n"},
      {"a three-octet character across the edge",
       a74 + "\xE2\x82\xAC"
             "b",
       a74 + "\r\n \xE2\x82\xAC"
             "b\r\n"},
      {"continuations hold 74 octets after their blank", std::string(150, 'x'),
       std::string(75, 'x') + "\r\n " + std::string(74, 'x') + "\r\n x\r\n"},
      {"empty", "", "\r\n"},
      {"bytes that start no character (not UTF-8) are cut at 75 all the same",
       std::string(80, '\x80'),
       std::string(75, '\x80') + "\r\n " + std::string(5, '\x80') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FoldContentLine(c.line), c.folded);
  }
}

TEST(ICalendar, EscapesText) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text: 9:30", "plain text: 9:30"},
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"two\nlines", "two\\nlines"},
      {"\\\\;;,,", "\\\\\\\\\\;\\;\\,\\,"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\r\nb\r", "a\\nb"},  // a CR is left out
      {"\r", ""},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeText(text), escaped) << text;
}

TEST(ICalendar, StampsAreUtcTimes) {
  EXPECT_EQ(cli::UtcStamp(1797953400), "20261222T153000Z");
  EXPECT_EQ(cli::UtcStamp(0), "19700101T000000Z");
}

// Showings at the same time on two channels, showings on date 32 of December and on date 35
// (past the schedule's last date unless --to is given), the same token twice, a title whose
// showtimes break the rules, the page-break title, a channel of punctuation and a title beyond
// ASCII (code page 437 0x90 is É).
std::string CalendarCurrfil() {
  return Records({
      {"LATE MOVIE", " 5312330 A312330"},
      {"NEWS", " 320700 320700 350700"},
      {"BROKEN", " 5011900 5012500"},
      {"-", " 011200"},
      {"CAF\x90 NOIR", " ,;011900"},
  });
}
std::string CalendarLibfil() {
  return Records({
      {"LATE MOVIE", "Chase at 0.45, a duel at 1.10; the Caf\x82 \\ scene, then the credits roll."},
      {"NEWS", "Headlines   "},
      {"BROKEN", "never written"},
  });
}

// Worked out by hand: the notes of the 23:30 showing cross midnight (0.45 is 12:15, 1.10 is
// 12:40); date 32 is the 1st of January, 35 the 4th; the events in time order, the two channels
// at 23:30 by UID; the UID holds the showing's own month and day (date 32 is 202701 and 01),
// and the hash in it is FNV-1a of the title.
const std::string CalendarWanted =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//KDL//Teleminder viewing schedule//EN\r\n"
    "CALSCALE:GREGORIAN\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:202612-%2C%3B011900-442018ae208cb191@kdl.teleminder\r\n"
    "DTSTAMP:20261222T153000Z\r\n"
    "DTSTART:20261201T190000\r\n"
    "SUMMARY:CAF\xC3\x89 NOIR\r\n"
    "LOCATION:Channel \\,\\;\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:202612-5312330-0e90512141edce69@kdl.teleminder\r\n"
    "DTSTAMP:20261222T153000Z\r\n"
    "DTSTART:20261231T233000\r\n"
    "SUMMARY:LATE MOVIE\r\n"
    "LOCATION:Channel 5\r\n"
    "DESCRIPTION:Chase at 12:15\\, a duel at 12:40\\; the Caf\xC3\xA9 \\\\ scene\\, then th\r\n"
    " e credits roll.\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:202612-A312330-0e90512141edce69@kdl.teleminder\r\n"
    "DTSTAMP:20261222T153000Z\r\n"
    "DTSTART:20261231T233000\r\n"
    "SUMMARY:LATE MOVIE\r\n"
    "LOCATION:Channel A\r\n"
    "DESCRIPTION:Chase at 12:15\\, a duel at 12:40\\; the Caf\xC3\xA9 \\\\ scene\\, then th\r\n"
    " e credits roll.\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:202701-010700-fa3b1cc6044e6826@kdl.teleminder\r\n"
    "DTSTAMP:20261222T153000Z\r\n"
    "DTSTART:20270101T070000\r\n"
    "SUMMARY:NEWS\r\n"
    "DESCRIPTION:Headlines\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "UID:202701-040700-fa3b1cc6044e6826@kdl.teleminder\r\n"
    "DTSTAMP:20261222T153000Z\r\n"
    "DTSTART:20270104T070000\r\n"
    "SUMMARY:NEWS\r\n"
    "DESCRIPTION:Headlines\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n";

const std::string BrokenWarning =
    "KDL export-ical: Syntax error(s) in data for BROKEN: left out of the schedule.\n";

TEST(ExportIcal, TheShowingsOfTheMonthAsEvents) {
  Harness h;
  h.WriteFile("CURRFIL", CalendarCurrfil());
  h.WriteFile("LIBFIL", CalendarLibfil());
  const CommandRun run = Export({"--month", "2026-12"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, CalendarWanted);
  EXPECT_EQ(run.err, BrokenWarning);

  // The same files give the same bytes again, and so do their records in another order (as
  // after alphabetizing), and a title's showings split over two records that share a token:
  // one showing is one event.
  EXPECT_EQ(Export({"--month", "2026-12"}).out, CalendarWanted);
  h.WriteFile("CURRFIL", Records({
                             {"CAF\x90 NOIR", " ,;011900"},
                             {"-", " 011200"},
                             {"BROKEN", " 5011900 5012500"},
                             {"NEWS", " 350700 320700"},
                             {"LATE MOVIE", " A312330 5312330"},
                         }));
  EXPECT_EQ(Export({"--month", "2026-12"}).out, CalendarWanted);
  h.WriteFile("CURRFIL", Records({
                             {"NEWS", " 320700"},
                             {"LATE MOVIE", " 5312330 A312330"},
                             {"CAF\x90 NOIR", " ,;011900"},
                             {"NEWS", " 350700 320700"},
                             {"BROKEN", " 5011900 5012500"},
                             {"-", " 011200"},
                         }));
  EXPECT_EQ(Export({"--month", "2026-12"}).out, CalendarWanted) << "NEWS in two records";
}

TEST(ExportIcal, OptionsShapeTheEvents) {
  Harness h;
  h.WriteFile("CURRFIL", CalendarCurrfil());
  h.WriteFile("LIBFIL", CalendarLibfil());
  // Military scene times; a duration and an alarm on each event; only date 31.
  const CommandRun run = Export(
      {"--month=2026-12", "--24h", "--duration", "90", "--alarm=15", "--from", "31", "--to=31"});
  EXPECT_EQ(run.status, 0);
  const std::string event =
      "BEGIN:VEVENT\r\n"
      "UID:202612-5312330-0e90512141edce69@kdl.teleminder\r\n"
      "DTSTAMP:20261222T153000Z\r\n"
      "DTSTART:20261231T233000\r\n"
      "DURATION:PT90M\r\n"
      "SUMMARY:LATE MOVIE\r\n"
      "LOCATION:Channel 5\r\n"
      "DESCRIPTION:Chase at 0015\\, a duel at 0040\\; the Caf\xC3\xA9 \\\\ scene\\, then the \r\n"
      " credits roll.\r\n"
      "BEGIN:VALARM\r\n"
      "ACTION:DISPLAY\r\n"
      "DESCRIPTION:LATE MOVIE\r\n"
      "TRIGGER:-PT15M\r\n"
      "END:VALARM\r\n"
      "END:VEVENT\r\n";
  EXPECT_NE(run.out.find(event), std::string::npos) << run.out;
  EXPECT_EQ(Occurrences(run.out, "BEGIN:VEVENT"), 2u);  // the two channels at 23:30
  EXPECT_EQ(Occurrences(run.out, "BEGIN:VALARM"), 2u);
}

// The folded DESCRIPTION lines of the first event that has one, with their line ends.
std::string FirstDescription(const std::string& calendar) {
  const size_t from = calendar.find("DESCRIPTION:");
  if (from == std::string::npos) return "";
  size_t end = from;
  do end = calendar.find("\r\n", end) + 2;
  while (calendar.compare(end, 1, " ") == 0);
  return calendar.substr(from, end - from);
}

TEST(ExportIcal, CivilianNotesAreWrittenWholeHoweverManyTimesTheyHold) {
  // Twenty scene times in a showing at 10:00: each 10:NN is a character longer than its 0.NN.
  // The calendar has them all and the text after them; the printed schedule keeps its own
  // room, the working text and 10 characters (111 + 6 + 10), and loses the end.
  std::string notes = "Scenes";
  for (int m = 1; m <= 20; ++m) notes += " 0." + std::string(m < 10 ? "0" : "") + std::to_string(m);
  notes += " end.";
  ASSERT_EQ(notes.size(), 111u);
  Harness h;
  h.WriteFile("CURRFIL", Records({{"MARATHON", " 5011000"}}));
  h.WriteFile("LIBFIL", Records({{"MARATHON", notes}}));
  const CommandRun run = Export({"--month", "2026-12"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // "DESCRIPTION:" and 131 characters: 75 octets, then a blank and the other 68.
  EXPECT_EQ(FirstDescription(run.out),
            "DESCRIPTION:Scenes 10:01 10:02 10:03 10:04 10:05 10:06 10:07 10:08 10:09 10\r\n"
            " :10 10:11 10:12 10:13 10:14 10:15 10:16 10:17 10:18 10:19 10:20 end.\r\n");
  // Military times are as long as their H.MM.
  EXPECT_EQ(FirstDescription(Export({"--month", "2026-12", "--24h"}).out),
            "DESCRIPTION:Scenes 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1\r\n"
            " 012 1013 1014 1015 1016 1017 1018 1019 1020 end.\r\n");

  // The printed schedule: 127 characters are kept, "Scenes" and the twenty times, broken at
  // the blanks after 10:09 (61 characters) and 10:19 (60 more); the last piece is "10:20 ".
  const CommandRun printed = RunKdl({"schedule", "--month", "2026-12"});
  EXPECT_EQ(printed.status, 0);
  EXPECT_NE(printed.out.find("\n              Scenes 10:01 10:02 10:03 10:04 10:05 10:06 10:07 "
                             "10:08 10:09 \n              10:10 10:11 10:12 10:13 10:14 10:15 "
                             "10:16 10:17 10:18 10:19 \n              10:20 \n"),
            std::string::npos)
      << printed.out;
  EXPECT_EQ(printed.out.find("end."), std::string::npos);
}

TEST(ExportIcal, DateZeroIsTheFirstAndTheDatesChangePlaces) {
  Harness h;
  h.WriteFile("CURRFIL", CalendarCurrfil());
  h.WriteFile("LIBFIL", CalendarLibfil());
  // The showings: date 01 at 19:00, 31 at 23:30 on two channels, 32 (1 January) and 35 (4
  // January) at 07:00. Without --to the last date is 39.
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{"--from", "35"}, {"20270104T070000"}},
      {{"--from", "00", "--to", "00"}, {"20261201T190000"}},
      {{"--to", "0"}, {"20261201T190000"}},
      {{"--from", "31", "--to", "00"}, {"20261201T190000", "20261231T233000", "20261231T233000"}},
      {{"--from", "32", "--to", "31"}, {"20261231T233000", "20261231T233000", "20270101T070000"}},
  };
  for (const auto& [dates, starts] : cases) {
    std::vector<std::string> args = {"--month", "2026-12"};
    args.insert(args.end(), dates.begin(), dates.end());
    const CommandRun run = Export(args);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> got;
    for (size_t at = run.out.find("DTSTART:"); at != std::string::npos;
         at = run.out.find("DTSTART:", at + 1))
      got.push_back(run.out.substr(at + 8, 15));
    EXPECT_EQ(got, starts) << dates[1] << " " << dates.back();
  }
}

TEST(ExportIcal, UidsDifferForEveryShowingAndStayForTheSame) {
  using cli::ShowingUid;
  const YearMonth dec{2026, 12}, jan{2027, 1};
  EXPECT_EQ(ShowingUid(dec, "NEWS", "5011900"), "202612-5011900-fa3b1cc6044e6826@kdl.teleminder");
  EXPECT_NE(ShowingUid(dec, "NEWS", "5011900"), ShowingUid(dec, "NEWS", "A011900"));
  EXPECT_NE(ShowingUid(dec, "NEWS", "5011900"), ShowingUid(jan, "NEWS", "5011900"));
  EXPECT_NE(ShowingUid(dec, "NEWS", "5011900"), ShowingUid(dec, "NEWS AT NINE", "5011900"));
  EXPECT_NE(ShowingUid(dec, "NEWS", "5011900"), ShowingUid(dec, "NEWS", "50011900"));
  // Another month: the same showings, other UIDs and dates.
  Harness h;
  h.WriteFile("CURRFIL", CalendarCurrfil());
  const CommandRun run = Export({"--month", "2027-02"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("UID:202703-040700-fa3b1cc6044e6826@kdl.teleminder\r\n"
                         "DTSTAMP:20261222T153000Z\r\n"
                         "DTSTART:20270304T070000\r\n"),  // February 2027 has 28 days
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("202612-"), std::string::npos);
}

TEST(ExportIcal, EveryShowingOfADateWithoutTheScheduleLimit) {
  // 30 showings on date 05, where the schedule prints 25.
  std::string many;
  for (int m = 0; m < 30; ++m) many += " 0520" + std::string(m < 10 ? "0" : "") + std::to_string(m);
  Harness h;
  h.WriteFile("CURRFIL",
              Records({{"MARATHON", many.substr(0, 20 * 7)}, {"MARATHON", many.substr(20 * 7)}}));
  const CommandRun run = Export({"--month", "2026-12"});
  EXPECT_EQ(run.status, 0);
  // Without LIBFIL the events have no notes, and a warning says so.
  EXPECT_EQ(run.err,
            "KDL export-ical: There's a problem trying to read your library file (LIBFIL): "
            "cannot open LIBFIL: No such file or directory; going on without it.\n");
  EXPECT_EQ(Occurrences(run.out, "BEGIN:VEVENT"), 30u);
  EXPECT_EQ(Occurrences(run.out, "DESCRIPTION"), 0u);
  EXPECT_NE(run.out.find("DTSTART:20261205T202900"), std::string::npos);
}

TEST(ExportIcal, ADamagedLastLibraryRecordKeepsTheNotesBeforeIt) {
  Harness h;
  h.WriteFile("CURRFIL", CalendarCurrfil());
  h.WriteFile("LIBFIL", CalendarLibfil() + "NEWS\r\n");
  const CommandRun run = Export({"--month", "2026-12"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, CalendarWanted);
  EXPECT_EQ(run.err,
            "KDL export-ical: LIBFIL:7: record 4 (NEWS): LIBFIL ends after a title "
            "line; going on with the 3 records before it.\n" +
                BrokenWarning);
}

TEST(ExportIcal, OutputFileIsReplacedWholeOrNotAtAll) {
  Harness h;
  h.WriteFile("CURRFIL", CalendarCurrfil());
  h.WriteFile("LIBFIL", CalendarLibfil());
  h.WriteFile("tv.ics", "the old calendar");
  ::chmod("tv.ics", 0640);
  CommandRun run = Export({"--month", "2026-12", "-o", "tv.ics"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(h.ReadFile("tv.ics"), CalendarWanted);
  struct stat st {};
  ASSERT_EQ(::stat("tv.ics", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // a replaced file keeps its permissions

  // Where it cannot be written nothing changes and nothing is left behind.
  std::filesystem::create_directory("calendar.ics");
  for (const std::string target : {"missing/tv.ics", "calendar.ics"}) {
    SCOPED_TRACE(target);
    run = Export({"--month", "2026-12", "--output=" + target});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(BrokenWarning + "KDL export-ical: cannot write " + target + ": ", 0),
              0u)
        << run.err;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CURRFIL", "LIBFIL", "calendar.ics", "tv.ics"}));
  EXPECT_TRUE(std::filesystem::is_empty("calendar.ics"));

  // A symbolic link stays a link; the file it names is replaced.
  std::filesystem::create_directory("synced");
  h.WriteFile("synced/tv.ics", "old");
  std::filesystem::create_symlink("synced/tv.ics", "linked.ics");
  run = Export({"--month", "2026-12", "-o", "linked.ics"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("linked.ics"));
  EXPECT_EQ(h.ReadFile("synced/tv.ics"), CalendarWanted);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("synced"),
                          std::filesystem::directory_iterator()),
            1);

  // "-" is standard output.
  run = Export({"--month", "2026-12", "-o", "-"});
  EXPECT_EQ(run.out, CalendarWanted);
}

// A calendar of many pieces: 60 titles, 20 showings each, all with notes. Standard output and
// a file get the same whole calendar; a file that cannot take it all (a size limit, hit part
// way) stays as it was, and nothing is left beside it.
TEST(ExportIcal, ALargeCalendarIsWrittenWholeOrNotAtAll) {
  Harness h;
  std::vector<std::pair<std::string, std::string>> titles, notes;
  for (int t = 0; t < 60; ++t) {
    std::string data;
    for (int s = 0; s < 20; ++s) {
      const int n = t * 20 + s;
      char token[16];
      std::snprintf(token, sizeof token, " %d%02d%02d%02d", n % 9 + 1, n % 31 + 1, n % 24, t);
      data += token;
    }
    titles.push_back({"SERIES " + std::to_string(t), data});
    notes.push_back(
        {"SERIES " + std::to_string(t),
         "Part one at 0.10, part two at 0.40; the end at 1.20, with " + std::string(200, 'x')});
  }
  h.WriteFile("CURRFIL", Records(titles));
  h.WriteFile("LIBFIL", Records(notes));
  const CommandRun run = Export({"--month", "2026-12"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_GT(run.out.size(), 400'000u);
  EXPECT_EQ(Occurrences(run.out, "BEGIN:VEVENT\r\n"), 1200u);
  EXPECT_EQ(Occurrences(run.out, "END:VEVENT\r\n"), 1200u);
  EXPECT_EQ(run.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_TRUE(run.out.ends_with("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
  // In time order throughout.
  std::vector<std::string> starts;
  for (size_t at = run.out.find("DTSTART:"); at != std::string::npos;
       at = run.out.find("DTSTART:", at + 1)) {
    starts.push_back(run.out.substr(at + 8, 15));
  }
  EXPECT_EQ(starts.size(), 1200u);
  EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));

  EXPECT_EQ(Export({"--month", "2026-12", "-o", "tv.ics"}).status, 0);
  EXPECT_EQ(h.ReadFile("tv.ics"), run.out);

  h.WriteFile("tv.ics", "the old calendar");
  struct rlimit limit {
  }, small{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  small = limit;
  small.rlim_cur = 200'000;  // a few pieces are written before the limit is hit
  void (*before)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const CommandRun failed = Export({"--month", "2026-12", "-o", "tv.ics"});
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, before);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "KDL export-ical: cannot write tv.ics: File too large\n");
  EXPECT_EQ(h.ReadFile("tv.ics"), "the old calendar");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CURRFIL", "LIBFIL", "tv.ics"}));
}

TEST(ExportIcal, PipesAndDevicesAreWrittenStraight) {
  Harness h;
  h.WriteFile("CURRFIL", CalendarCurrfil());
  h.WriteFile("LIBFIL", CalendarLibfil());
  ASSERT_EQ(::mkfifo("pipe.ics", 0600), 0);
  std::filesystem::create_symlink("pipe.ics", "to-pipe.ics");
  std::filesystem::create_symlink("/dev/null", "to-null.ics");

  // A reader holds the FIFO open; the calendar fits in the pipe, so it is all there once the
  // run returns, and the FIFO is still a FIFO.
  for (const std::string target : {"pipe.ics", "to-pipe.ics"}) {
    SCOPED_TRACE(target);
    const int reader = ::open("pipe.ics", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const CommandRun run = Export({"--month", "2026-12", "-o", target});
    std::string got;
    char block[4096];
    for (ssize_t n; (n = ::read(reader, block, sizeof block)) > 0;) got.append(block, n);
    ::close(reader);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, BrokenWarning);
    EXPECT_EQ(got, CalendarWanted);
    struct stat st {};
    ASSERT_EQ(::lstat("pipe.ics", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }

  // /dev/null takes the calendar and stays the device, named or through a link.
  for (const std::string target : {"/dev/null", "to-null.ics"}) {
    SCOPED_TRACE(target);
    const CommandRun run = Export({"--month", "2026-12", "-o", target});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    struct stat st {};
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
  }
  EXPECT_TRUE(std::filesystem::is_symlink("to-null.ics"));
  EXPECT_TRUE(std::filesystem::is_symlink("to-pipe.ics"));

  // Nothing was made beside them.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CURRFIL", "LIBFIL", "pipe.ics", "to-null.ics",
                                             "to-pipe.ics"}));
}

TEST(ExportIcal, FailuresAndWrongCommandLines) {
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 1; i <= 201; ++i) many.push_back({"T" + std::to_string(i), " 011900"});
  {
    Harness h;  // no CURRFIL
    const CommandRun run = Export({});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "KDL export-ical: cannot open CURRFIL: No such file or directory\n");
  }
  {
    Harness h;
    h.WriteFile("CURRFIL", Records(many));
    h.WriteFile("tv.ics", "kept");
    const CommandRun run = Export({"-o", "tv.ics"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(h.ReadFile("tv.ics"), "kept");
    EXPECT_EQ(run.err,
              "KDL export-ical: CURRFIL holds more than 200 titles, the most this program "
              "allows.\n");
  }
  const std::pair<std::vector<std::string>, std::string> wrong[] = {
      {{"--duration", "x"}, "--duration takes a number of minutes from 0 to 10080, not 'x'"},
      {{"--alarm=-5"}, "--alarm takes a number of minutes from 0 to 10080, not '-5'"},
      {{"--duration", "10081"},
       "--duration takes a number of minutes from 0 to 10080, not '10081'"},
      {{"--from", "4"}, ""},  // one digit is a date too: not wrong
      {{"-o"}, "option '-o' needs a value"},
      {{"-o", ""}, "-o takes a file name"},
      {{"--month", "2026-00"}, "--month takes a month as YYYY-MM, not '2026-00'"},
      {{"--to", "40"}, "--to takes a date from 00 (counts as 01) to 39, not '40'"},
      {{"CURRFIL"}, "unexpected argument 'CURRFIL'"},
  };
  Harness h;
  h.WriteFile("CURRFIL", Records({{"NEWS", " 041900"}}));
  for (const auto& [args, what] : wrong) {
    SCOPED_TRACE(what);
    const CommandRun run = Export(args);
    if (what.empty()) {
      EXPECT_EQ(run.status, 0);
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "KDL export-ical: " + what +
                           " (usage: KDL export-ical [--month YYYY-MM] [--from DD] [--to DD] "
                           "[--24h] [--duration MIN] [--alarm MIN] [-o FILE])\n");
  }
}

}  // namespace
}  // namespace kdl::test
