// KDL import-xmltv on listings as grabbers really write them, and on hostile ones: zone names,
// the forms of a start, bounded texts, channels anywhere in the file, --title storing, the report
// on a standard output that fails, the bytes of the records it does not touch, and messages in
// the user's words.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "ImportTestSupport.h"
#include "harness/Harness.h"
#include "platform/files/DirectoryLock.h"

namespace kdl::test {
namespace {

// Follows symbolic links, and answers false both for a path that is something else and for one
// that stat cannot reach.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs one programme through the import under every zone twice, by --tz and by TZ, so both ways
// must accept and refuse the same names. The start carries its own +0000, which fixes the instant;
// only the conversion to local time depends on the zone. 12:00 UTC in New York's summer time is
// 08:00, stored as " 5050800": channel 5, day 05, 08:00. In the POSIX rules the sign counts
// westward, so "<+0330>-3:30" lies east of UTC and gives 15:30.
TEST_F(ImportTest, AZoneIsAZoneOrNothing) {
  // Stops here with the package to install; without these zones the "right/" rows below would fail
  // as if the import had refused a good name.
  ASSERT_TRUE(IsDirectory("/usr/share/zoneinfo/right"))
      << "the zones that count leap seconds are missing (Debian package tzdata; tzdata-legacy "
         "from trixie on)";
  struct Case {
    std::string zone;
    std::string data;  // CASABLANCA's data line; empty: refused
  };
  // 12:00 UTC on Sunday 5 October 2025.
  const std::vector<Case> cases = {
      {"Europe/Berlin", " 5051400"},
      {"/usr/share/zoneinfo/Europe/Berlin", " 5051400"},
      {":/usr/share/zoneinfo/Europe/Berlin", " 5051400"},
      {"America/New_York", " 5050800"},
      {"EST5EDT,M3.2.0,M11.1.0", " 5050800"},
      {"UTC0", " 5051200"},
      {"<+0330>-3:30", " 5051530"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", " 5051400"},
      // Zones that count leap seconds: the wall-clock times of their twins.
      {"right/Europe/Berlin", " 5051400"},
      {"right/UTC", " 5051200"},
      // Directories, files that are no zone files, names that lead out of the zone folder.
      {"Europe", ""},
      {"US", ""},
      {"Australia", ""},
      {"/usr/share/zoneinfo/Europe", ""},
      {"/etc/passwd", ""},
      {":/etc/passwd", ""},
      {"../zoneinfo/Europe/Berlin", ""},
      {"Europe/../../../../etc/passwd", ""},
      {"Mars/Olympus", ""},
      // Rules that the C library would take for UTC.
      {"XYZ", ""},
      {"EST5EDT,M3.2.0", ""},
      {"EST5EDT,M13.2.0,M11.1.0", ""},
      {"AB5", ""},
      {"UTC0 ", ""},
  };
  for (const Case& c : cases) {
    // The --tz pass comes first and the TZ pass second. A new Harness for each run matters: a
    // CURRFIL left by one zone would hide that the next was refused, or add its showing to the
    // same record.
    for (const bool inTz : {false, true}) {
      Harness h;
      h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
      h.WriteFile("listing.xml", Listing(Programme("20251005120000 +0000", "5", "Casablanca")));
      std::vector<std::string> args = {"--month=2025-10", "listing.xml"};
      if (inTz) {
        setenv("TZ", c.zone.c_str(), 1);
      } else {
        // The TZ pass of the case before has set TZ, so it is removed here; otherwise a --tz that
        // was ignored could still give a plausible time.
        unsetenv("TZ");
        // Joined with "=" the zone is one argument exactly as written, with the trailing blank of
        // "UTC0 " or a leading colon. It goes in front of the listing's name.
        args.insert(args.begin(), "--tz=" + c.zone);
      }
      const Outcome r = Import(h, args);
      const std::string what = c.zone + (inTz ? " in TZ" : " by --tz");
      // A refused zone is a wrong command line, status 2, and the import must not fall back to
      // UTC. The two texts differ: by --tz the message repeats the name that was given, by TZ it
      // names the variable and points to the option.
      if (c.data.empty()) {
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, inTz ? "TZ names a time zone that the system does not know; give --tz "
                                "ZONE\n"
                              : "--tz " + c.zone + ": the system knows no such time zone\n")
            << what;
        // No CURRFIL existed before the run, so this shows that the refusal comes before even an
        // empty one is made.
        EXPECT_FALSE(h.FileExists("CURRFIL")) << what;
      } else {
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n" + c.data + "\r\n") << what;
      }
    }
  }
}

// Checks which spellings of a programme's start are understood and which minute they give. Zone
// names count in upper, lower or mixed case, seconds may be missing, and an offset in the start is
// converted to the zone of --tz: 14:00 "cet" is 13:00 in UTC. A start that cannot be read drops
// its programme, not the import.
TEST_F(ImportTest, TheFormsOfAStart) {
  struct Case {
    const char* tz;
    const char* month;
    std::string start;
    std::string data;  // empty: a bad time
  };
  // The month is compared with the local date, not with the date in the listing. 19720630235960
  // +0000 is still June in UTC, but one hour later in Berlin it is 00:59 on 1 July, so it is
  // imported under --month=1972-07 as " 5010059". Second 60 does not carry into the next minute;
  // second 61 is a bad time.
  const std::vector<Case> cases = {
      {"UTC", "2025-10", "20251028120000Z", " 5281200"},
      {"UTC", "2025-10", "20251028140000 Z", " 5281400"},
      {"UTC", "2025-10", "20251028140000 z", " 5281400"},
      {"UTC", "2025-10", "202510281400Z", " 5281400"},
      {"UTC", "2025-10", "20251028140000 utc", " 5281400"},
      {"UTC", "2025-10", "20251028140000 Utc", " 5281400"},
      {"UTC", "2025-10", "20251028140000 gmt", " 5281400"},
      {"UTC", "2025-10", "20251028140000 cet", " 5281300"},
      {"UTC", "2025-10", "20251028140000 ZZ", ""},
      {"UTC", "2025-10", "20251028140000 Zulu", ""},
      // Second 60 (a leap second) stays in its minute, whatever the zone counts.
      {"UTC", "2025-10", "20251005235960", " 5052359"},
      {"UTC", "2025-10", "20251005235961", ""},
      {"right/UTC", "2016-12", "20161231235960 +0000", " 5312359"},
      {"right/UTC", "2016-12", "20161231235900 +0000", " 5312359"},
      {"right/UTC", "2017-01", "20170101000000 +0000", " 5010000"},
      {"right/Europe/Berlin", "2017-01", "20170101000000 +0000", " 5010100"},
      {"right/Europe/Berlin", "1972-07", "19720630235960 +0000", " 5010059"},
      {"right/Europe/Berlin", "1972-07", "19720701000000 +0000", " 5010100"},
      // After the last entry of the zone data's leap second table, where the zone's own rule
      // for the years to come takes over: winter time in January, summer time in July.
      {"right/Europe/Berlin", "2027-01", "20270128120000 +0000", " 5281300"},
      {"right/Europe/Berlin", "2030-07", "20300715120000 +0000", " 5151400"},
      {"/usr/share/zoneinfo/right/Europe/Berlin", "2030-07", "20300715120000 +0000", " 5151400"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    h.WriteFile("listing.xml", Listing(Programme(c.start, "5", "Casablanca")));
    // Here the options and their values are separate arguments, the other form beside the "=" of
    // the zone test.
    const Outcome r = Import(h, {"--tz", c.tz, "--month", c.month, "listing.xml"});
    // Status 0 is expected for the bad times too: one unreadable start does not make the run a
    // failure.
    EXPECT_EQ(r.status, 0) << c.start << ": " << r.err;
    EXPECT_EQ(h.ReadFile("CURRFIL"), c.data.empty() ? "" : "CASABLANCA\r\n" + c.data + "\r\n")
        << c.start << " in " << c.tz;
    // The count tells a programme dropped for its time from one dropped for another reason, which
    // would leave CURRFIL just as empty.
    EXPECT_EQ(ReportNumber(r.out, "Left out by a bad time"), c.data.empty() ? 1 : 0) << c.start;
  }
}

TEST_F(ImportTest, TheFirstBadTimesAreShownWithTheirPlace) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\nPSYCHO\r\nHitchcock.\r\n");
  std::string body;  // from line 3 on
  // The messages name the channel by its id in the listing, bbc2.example, although CHANNELS maps
  // it to B2: that is the text a user can search for in the file.
  for (int i = 0; i < 4; ++i) body += Programme("2025102812 XYZ", "bbc2.example", "Casablanca");
  body += Programme("20251028120000 +0000", "5", "Psycho");
  body += Programme("bad&#9;time", "5", "Psycho");  // a tab: shown escaped
  body += Programme("2025-10-28", "5", "Psycho");
  body += Programme("later", "5", "Psycho");
  // The channel is judged before the start: this empty start adds one to "Left out by channel" and
  // nothing to the bad times, which stay at 7.
  body += Programme("", "unmapped.example", "Psycho");  // left out by channel first
  h.WriteFile("CHANNELS", "bbc2.example B2\n");
  h.WriteFile("listing.xml", Listing(body));
  const Outcome r = Import(h, {"--tz=UTC", "--month=2025-10", "--dry-run", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReportNumber(r.out, "Left out by a bad time"), 7);
  EXPECT_EQ(ReportNumber(r.out, "Left out by channel"), 1);
  // The whole of standard error is compared, so a sixth full message, another order or a stray
  // warning would fail as well.
  EXPECT_EQ(r.err,
            "KDL import-xmltv: listing.xml:3: bad time \"2025102812 XYZ\" (channel bbc2.example, "
            "\"Casablanca\")\n"
            "KDL import-xmltv: listing.xml:4: bad time \"2025102812 XYZ\" (channel bbc2.example, "
            "\"Casablanca\")\n"
            "KDL import-xmltv: listing.xml:5: bad time \"2025102812 XYZ\" (channel bbc2.example, "
            "\"Casablanca\")\n"
            "KDL import-xmltv: listing.xml:6: bad time \"2025102812 XYZ\" (channel bbc2.example, "
            "\"Casablanca\")\n"
            "KDL import-xmltv: listing.xml:8: bad time \"bad\\ttime\" (channel 5, \"Psycho\")\n"
            "KDL import-xmltv: and 2 more bad times\n");
}

// Holds the two bounds on texts from a listing: 4,096 bytes for one text and 64 texts of a kind in
// one element. A text past a bound is skipped and counted, and the texts after it are still used
// where the number allows. The texts that fall out are placed where keeping them would change
// CURRFIL.
TEST_F(ImportTest, LongAndManyTextsAreNotKept) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\nPSYCHO\r\nHitchcock.\r\n");
  // One byte over the bound. It serves as a display name and as a title, since both have the same
  // limit.
  const std::string long4097(4097, 'x');
  std::string titles;  // 64 titles kept; Psycho is the 65th
  for (int i = 0; i < 64; ++i) titles += "<title>Other " + std::to_string(i) + "</title>";
  const std::string body =
      // A channel named by its 65th display name, and one by a name after a long one.
      "<channel id=\"many.example\">" +
      [] {
        // Fills the 64 places with names that give no channel, so that the M that follows is the
        // 65th. M is not kept, many.example stays without a channel, and its programme is the one
        // left out by channel.
        std::string names;
        for (int i = 0; i < 64; ++i)
          names += "<display-name>Name " + std::to_string(i) + "</display-name>";
        return names;
      }() +
      "<display-name>M</display-name></channel>\n" + "<channel id=\"long.example\"><display-name>" +
      long4097 + "</display-name><display-name>L</display-name></channel>\n" +
      // A title of 4,096 bytes is kept, one of 4,097 is not: Casablanca follows it.
      Programme("20261201100000", "5", std::string(4096, 'y')) +
      Programme("20261201110000", "5", long4097, "<title>Casablanca</title>") +
      "<programme start=\"20261201120000\" channel=\"5\">" + titles +
      "<title>Psycho</title></programme>\n" +
      Programme("20261201130000", "many.example", "Casablanca") +
      Programme("20261201140000", "long.example", "Casablanca");
  // Of the five programmes two reach CURRFIL. The one at 11:00 is found by its second title, after
  // the long one is skipped; the one at 14:00 has channel L from the name after the long one. The
  // title of 4,096 bytes is kept but is in no library, and the one at 12:00 would have matched
  // PSYCHO had its 65th title been kept.
  h.WriteFile("listing.xml", Listing(body));
  const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Not kept: a display name past the 64th, a long one, a long title, a title past the 64th.
  EXPECT_EQ(ReportNumber(r.out, "Texts not kept"), 4) << r.out;
  EXPECT_EQ(ReportNumber(r.out, "Left out by channel"), 1);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5011100 L011400\r\n");
}

// A byte-order mark is not part of the first id, and a line of the map has a bound of 4,096 bytes
// without its line end. A longer line stops the import, even when it is a comment.
TEST_F(ImportTest, MapFilesWithLongLinesOrAByteOrderMark) {
  struct Case {
    const char* what;
    std::string map;
    std::string mapFile;  // --map-file, when not CHANNELS
    int status;
    std::string err;
  };
  // "a.example A" is 11 bytes, so 4,085 blanks make exactly 4,096. The byte-order mark is a
  // literal of its own because the "a" after it would be read as one more hex digit of \xbf.
  // /dev/zero has neither a line end nor an end of file: a reader that looked for one before it
  // checked the length would not come back.
  const std::vector<Case> cases = {
      {"a byte-order mark before the first line",
       "\xef\xbb\xbf"
       "a.example A\n",
       "", 0, ""},
      {"a byte-order mark and no line end",
       "\xef\xbb\xbf"
       "a.example A",
       "", 0, ""},
      {"a line of 4,096 bytes", "a.example A" + std::string(4085, ' ') + "\n", "", 0, ""},
      {"a line of 4,097 bytes", "# one\n" + std::string(4097, '#') + "\na.example A\n", "", 1,
       "KDL import-xmltv: CHANNELS:2: the line is longer than 4096 bytes\n"},
      {"no line end at all", "", "/dev/zero", 1,
       "KDL import-xmltv: /dev/zero:1: the line is longer than 4096 bytes\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    // The row for /dev/zero leaves the map empty and writes no CHANNELS at all, so only the file
    // given by --map-file can cause its error.
    if (!c.map.empty()) h.WriteFile("CHANNELS", c.map);
    h.WriteFile("listing.xml", Listing(Programme("20261202100000", "a.example", "Casablanca")));
    std::vector<std::string> args = {"--tz=UTC", "--month=2026-12", "listing.xml"};
    if (!c.mapFile.empty()) args.push_back("--map-file=" + c.mapFile);
    const Outcome r = Import(h, args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
    // A missing CURRFIL and an empty one count alike here; what matters is that a refused map lets
    // no showing through. " A021000" is channel A, day 02, 10:00.
    EXPECT_EQ(h.FileExists("CURRFIL") ? h.ReadFile("CURRFIL") : "",
              c.status == 0 ? "CASABLANCA\r\n A021000\r\n" : "")
        << c.what;
  }
}

// Both programmes stand before the elements that name their channels, so a channel cannot be
// settled until the file has been read to its end. A decision made at the programme itself would
// leave both out.
TEST_F(ImportTest, ChannelsCountWhereverTheyStand) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  // The programmes come first; the channel elements, one with blanks around its name, last.
  h.WriteFile("listing.xml",
              Listing(Programme("20261201100000", "seven.example", "Casablanca") +
                      Programme("20261201110000", "crlf.example", "Casablanca") +
                      "<channel id=\"seven.example\"><display-name> 7\n</display-name>"
                      "</channel>\n"
                      "<channel id=\"crlf.example\"><display-name>BBC&#13;&#10;Two\\"
                      "</display-name><display-name>\tX </display-name></channel>\n"));
  Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReportNumber(r.out, "Left out by channel"), 0);
  // The blanks and the line end around "7" and the tab before "X" are trimmed before a name is
  // taken as the channel. The name with BBC in it does not serve as one, so the second name of
  // crlf.example is used.
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 7011000 X011100\r\n");
  // --list-channels, through the same code, agrees; a CR and an LF are shown escaped.
  r = Import(h, {"--list-channels", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A backslash in a name is doubled, so a real one cannot be mistaken for the start of an escaped
  // CR or LF. The CR is written as &#13; in the listing because XML turns a plain CR LF into LF.
  // Outer blanks are gone here too, and several names are joined by " | ".
  EXPECT_EQ(r.out,
            "CHANNEL ID     MAP   PROGRAMMES  DISPLAY NAMES\n"
            "seven.example  7              1  7\n"
            "crlf.example   X              1  BBC\\r\\nTwo\\\\ | X\n"
            "2 channels; \"-\" is not imported, \"\" is imported without a channel.\n");
}

// With --title the record gets the wanted title, trimmed and in capitals, and not the spelling in
// the listing. There is no LIBFIL in these runs, so the titles can come from the command line
// only.
TEST_F(ImportTest, TitleStoresItsOwnText) {
  struct Case {
    std::vector<std::string> wanted;
    std::vector<std::string> listed;
    std::string currfil;
  };
  // In the last row "Law &amp; Order" is the exact key of the second --title and "Law And Order"
  // that of the first. "Law  &amp;  Order!" is exact for neither and loosely fits both, so it goes
  // to the first, LAW AND ORDER, as the showing at 12:00.
  const std::vector<Case> cases = {
      {{"Law & Order"},
       {"Law &amp; Order", "Law and Order", "LAW AND ORDER"},
       "LAW & ORDER\r\n 5011000 5011100 5011200\r\n"},
      {{"Casablanca"}, {"Casablanca (1942)", "Casablanca"}, "CASABLANCA\r\n 5011000 5011100\r\n"},
      {{"  doctor who "},
       {"Doctor Who \xf0\x9f\x9a\x80", "Doctor   Who"},
       "DOCTOR WHO\r\n 5011000 5011100\r\n"},
      // An exact key first; of two loose ones, the first --title.
      {{"Law and Order", "law & order"},
       {"Law &amp; Order", "Law And Order", "Law  &amp;  Order!"},
       "LAW & ORDER\r\n 5011000\r\nLAW AND ORDER\r\n 5011100 5011200\r\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    std::string body;
    // One hour for each listed title, from 10:00 on, so a showing in CURRFIL tells which spelling
    // it came from: " 5011100" is the second one.
    int hour = 10;
    for (const std::string& t : c.listed) {
      body += Programme("20261201" + std::to_string(hour++) + "0000", "5", t);
    }
    h.WriteFile("listing.xml", Listing(body));
    std::vector<std::string> args = {"--tz=UTC", "--month=2026-12", "listing.xml"};
    for (const std::string& t : c.wanted) args.push_back("--title=" + t);
    const Outcome r = Import(h, args);
    EXPECT_EQ(r.status, 0) << c.wanted[0] << ": " << r.err;
    EXPECT_EQ(h.ReadFile("CURRFIL"), c.currfil) << c.wanted[0];
  }
  // A --title that cannot be a title is a wrong command line.
  for (const std::string& wrong : {std::string(""), std::string(" \t "), std::string(73, 'a')}) {
    Harness h;
    // The programme's own title is empty: if an empty --title were let through, it might match
    // this one and write a record without a name.
    h.WriteFile("listing.xml", Listing(Programme("20261201100000", "5", "")));
    const Outcome r = Import(h, {"--tz=UTC", "--title", wrong, "listing.xml"});
    EXPECT_EQ(r.status, 2) << "'" << wrong << "'";
    EXPECT_FALSE(h.FileExists("CURRFIL"));
  }
}

// The listing is in UTF-8 and the library in code page 437, so titles are compared by a key and
// not by their bytes, while CURRFIL gets the library's own bytes. The sign after "Doctor Who" is
// ignored, but the half in "8\xc2\xbd" is not: it must find "8\xab" and not "8", and the plain "8"
// must not find the half, although that stands first in LIBFIL.
TEST_F(ImportTest, LibraryTitlesByTheLooseKey) {
  Harness h;
  // Code page 437: 0xAB is one half.
  h.WriteFile("LIBFIL", "8\xab\r\nFellini.\r\n8\r\nThe number.\r\nDOCTOR WHO\r\nTARDIS.\r\n");
  h.WriteFile("listing.xml",
              Listing(Programme("20261201100000", "5", "8") +
                      Programme("20261201110000", "5", "8\xc2\xbd") +
                      Programme("20261201120000", "5", "Doctor Who \xf0\x9f\x9a\x80") +
                      Programme("20261201130000", "5", "\xe6\x9d\xb1\xe4\xba\xac") +
                      Programme("20261201140000", "5", "")));
  const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "8\r\n 5011000\r\n8\xab\r\n 5011100\r\nDOCTOR WHO\r\n 5011200\r\n");
  // Three of five: the title in Chinese characters and the empty title match nothing. A key that
  // came out empty for both must not be taken for a match with some record.
  EXPECT_EQ(ReportNumber(r.out, "Programmes matched"), 3);
}

// A stream buffer that takes the first `writes` writes and fails the others as a full disk
// does.
class FullAfter : public std::streambuf {
 public:
  // Counts calls, not bytes: with 1 the first write passes, whatever its length, and those after
  // it fail.
  explicit FullAfter(int writes) : writes_(writes) {}
  // What was accepted before the failure, so a test can see which part of the report got out.
  std::string taken;

 protected:
  // Takes the whole text or nothing. Fewer characters than asked for make the ostream set its bad
  // state, and errno is set as the system would set it, which is where the "No space left on
  // device" in the expected messages comes from.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // The count is compared first and then lowered, so it goes below zero after the first failure
    // and the stream stays full.
    if (writes_-- <= 0) {
      errno = ENOSPC;
      return 0;
    }
    taken.append(s, static_cast<size_t>(n));
    return n;
  }
  // No buffer is set up, so a character put alone arrives here. It goes through xsputn and counts
  // as one write like a longer text.
  int_type overflow(int_type c) override {
    // End of file as the argument means that there is no character to store; the answer must then
    // be something other than end of file, which would report a failure.
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  int writes_;
};

// Fixes the order of the last steps: the report is written, then CURRFIL, then the closing line.
// The status tells where the output failed: 1 when CURRFIL was not written, 5 when it was and only
// the closing line is lost.
TEST_F(ImportTest, AReportThatCannotBeWritten) {
  const std::string before = "CASABLANCA\r\n 5010100\r\n";
  const std::vector<std::string> args = {"--tz=UTC", "--month=2026-12", "listing.xml"};
  // CURRFIL starts with a showing of its own, so a file left alone can be told from one that was
  // rewritten or emptied.
  auto prepare = [&](Harness& h) {
    h.WriteFile("CURRFIL", before);
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    h.WriteFile("listing.xml", Listing(Programme("20261201100000", "5", "Casablanca")));
  };
  {
    // /dev/full: the report cannot be written, so CURRFIL is not.
    Harness h;
    prepare(h);
    // /dev/full opens without complaint and refuses what is written. A file stream may hold a
    // short report in its buffer, so the failure can stay hidden until the stream is flushed; the
    // import has to learn of it before it touches CURRFIL.
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    const Outcome r = Import(h, args, &full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "KDL import-xmltv: cannot write standard output: No space left on device\n");
    EXPECT_EQ(h.ReadFile("CURRFIL"), before);
  }
  {
    // Only the last line is lost: CURRFIL is written, and the status says so.
    Harness h;
    prepare(h);
    // One write is let through, which relies on the import handing over the report as a single
    // write. If it came in several, the second would fail before CURRFIL is written and the status
    // would be 1.
    FullAfter buffer(1);
    std::ostream out(&buffer);
    const Outcome r = Import(h, args, &out);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err,
              "KDL import-xmltv: cannot write standard output: No space left on device; CURRFIL "
              "was written\n");
    EXPECT_NE(buffer.taken.find("Records to write:                 1 (1 changed, 0 new)\n"),
              std::string::npos)
        << buffer.taken;
    EXPECT_EQ(buffer.taken.find("CURRFIL written."), std::string::npos) << buffer.taken;
    // The new showing is in the file next to the old one: the lost line does not undo the import.
    EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100 5011000\r\n");
  }
  {
    // A dry run that cannot give its last line has failed, and has written nothing.
    Harness h;
    prepare(h);
    FullAfter buffer(1);
    std::ostream out(&buffer);
    const Outcome r = Import(h, {"--dry-run", "--tz=UTC", "--month=2026-12", "listing.xml"}, &out);
    // Not 5 as above, although the same write fails: a dry run has changed nothing that the user
    // would need to know of.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "KDL import-xmltv: cannot write standard output: No space left on device\n");
    EXPECT_EQ(h.ReadFile("CURRFIL"), before);
  }
}

// Only the record that gets a showing is written anew, with CR LF. Its neighbours keep their line
// ends, mixed ones too, and the final 0x1A mark stays the last byte, so a new record goes in
// before it. A last line without a full line end is completed with CR LF only because a record now
// follows it.
TEST_F(ImportTest, RecordsNotTouchedKeepTheirBytes) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // Casablanca gets 5011000; Rear Window is a new title with 5011100.
  const std::vector<Case> cases = {
      {"LF line ends and a final mark",
       "PSYCHO\n 5010100\nCASABLANCA\n 5010200\nVERTIGO\n 5010300\n\x1a",
       "PSYCHO\n 5010100\nCASABLANCA\r\n 5010200 5011000\r\nVERTIGO\n 5010300\n"
       "REAR WINDOW\r\n 5011100\r\n\x1a"},
      {"a last line without a line end, then the mark",
       "CASABLANCA\n 5010200\nVERTIGO\n 5010300\x1a",
       "CASABLANCA\r\n 5010200 5011000\r\nVERTIGO\n 5010300\r\nREAR WINDOW\r\n 5011100\r\n\x1a"},
      {"a last line ended by a lone CR before the mark",
       "CASABLANCA\r\n 5010200\r\nVERTIGO\n 5010300\r\x1a",
       "CASABLANCA\r\n 5010200 5011000\r\nVERTIGO\n 5010300\r\nREAR WINDOW\r\n 5011100\r\n\x1a"},
      {"mixed line ends, a mark after CR LF",
       "VERTIGO\r\n 5010300\nPSYCHO\n 5010100\r\nCASABLANCA\r\n 5010200\r\n\x1a",
       "VERTIGO\r\n 5010300\nPSYCHO\n 5010100\r\nCASABLANCA\r\n 5010200 5011000\r\n"
       "REAR WINDOW\r\n 5011100\r\n\x1a"},
      {"a mark inside a line is data", "NOTE\n \x1a\nCASABLANCA\n 5010200\n",
       "NOTE\n \x1a\nCASABLANCA\r\n 5010200 5011000\r\nREAR WINDOW\r\n 5011100\r\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("CURRFIL", c.before);
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\nREAR WINDOW\r\nHitchcock.\r\n");
    // One programme for a title that CURRFIL has and one for a title that only LIBFIL has, so a
    // row shows both a record changed in place and a record added at the end.
    h.WriteFile("listing.xml", Listing(Programme("20261201100000", "5", "Casablanca") +
                                       Programme("20261201110000", "5", "Rear Window")));
    const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(h.ReadFile("CURRFIL"), c.after) << c.what;
  }
  // A last record that is not touched keeps its missing line end.
  Harness h;
  h.WriteFile("CURRFIL", "CASABLANCA\n 5010200\nVERTIGO\n 5010300");
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  h.WriteFile("listing.xml", Listing(Programme("20261201100000", "5", "Casablanca")));
  const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010200 5011000\r\nVERTIGO\n 5010300");
}

// A listing that cannot be read through is refused with its place or with what to do next, in
// words about the file and not about the parser. Such a run gives no report and leaves CURRFIL as
// it was.
TEST_F(ImportTest, MessagesInTheUsersWords) {
  struct Case {
    const char* what;
    std::string file;
    std::string bytes;
    std::string err;  // after "KDL import-xmltv: "
  };
  const std::string whole = Listing(Programme("20261202100000", "5", "Casablanca &amp; more") +
                                    Programme("20261203100000", "5", "Casablanca"));  // 5 lines
  auto cut = [&](const std::string& before) { return whole.substr(0, whole.find(before)); };
  // The length is given because the header has zero bytes, at which a plain literal would end. It
  // is 10 bytes long, so the data added in the row below begins at byte 11, the place named in the
  // message. That byte, 0x07, has its three lowest bits set: a last block of type 3, which deflate
  // does not have.
  const std::string gzipHeader("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  const std::vector<Case> cases = {
      {"cut inside a start tag", "l.xml", cut("channel=\"5\"><title>Casablanca<"),
       "l.xml:4: cut short at line 4: the file ends before the listing does"},
      {"cut inside an attribute", "l.xml", cut("3100000"),
       "l.xml:4: cut short at line 4: the file ends before the listing does"},
      {"cut inside an end tag", "l.xml", whole.substr(0, whole.find("</programme>\n</tv>") + 5),
       "l.xml:4: cut short at line 4: the file ends before the listing does"},
      {"cut inside an entity", "l.xml", cut("p; more"),
       "l.xml:3: cut short at line 3: the file ends before the listing does"},
      {"cut after a line end", "l.xml", cut("<programme start=\"20261203"),
       "l.xml:3: cut short at line 3: the file ends before the listing does"},
      {"nested deep", "l.xml",
       "<tv>" +
           [] {
             std::string deep;
             // More levels than the 256 allowed, and none is closed. The depth must be reported,
             // not the missing end tags, so the reading has to stop on the way down.
             for (int i = 0; i < 300; ++i) deep += "<a>";
             return deep;
           }(),
       "l.xml:1: the elements are nested deeper than 256 levels"},
      {"a .gz that is not gzip", "l.xml.gz", whole, "cannot read l.xml.gz: not a gzip file"},
      {"damaged gzip data", "l.gz", gzipHeader + "\x07" + std::string(20, 'x'),
       "cannot read l.gz: damaged gzip data at byte 11 (invalid block type)"},
      {"xz", "l.xml.xz",
       std::string("\xfd"
                   "7zXZ\0\0\x04",
                   8) +
           "rest",
       "l.xml.xz is compressed with xz, which is not read here: unpack it into the import, as "
       "in  xz -dc l.xml.xz | KDL import-xmltv -"},
      {"bzip2", "my listing.bz2", "BZh91AY&SY...",
       "my listing.bz2 is compressed with bzip2, which is not read here: unpack it into the "
       "import, as in  bzip2 -dc 'my listing.bz2' | KDL import-xmltv -"},
      {"zstd", "l.zst", "\x28\xb5\x2f\xfd rest",
       "l.zst is compressed with zstd, which is not read here: unpack it into the import, as in "
       " zstd -dc l.zst | KDL import-xmltv -"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("CURRFIL", "CASABLANCA\r\n 5010100\r\n");
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    h.WriteFile(c.file, c.bytes);
    const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", c.file});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "KDL import-xmltv: " + c.err + "\n") << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100\r\n") << c.what;
  }
}

// Another KDL takes the directory while the listing is read: the import is refused at the end,
// and still reports what it read.
TEST_F(ImportTest, TheReportAlsoWhenTheLockIsRefusedAtTheEnd) {
  // CURRFIL has one showing already, so the last check can tell a refused import from one that
  // wrote its result.
  Harness h;
  h.WriteFile("CURRFIL", "CASABLANCA\r\n 5010100\r\n");
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  // A named pipe lets the test decide when the listing ends: the import cannot finish reading
  // before the writer closes its side.
  ASSERT_EQ(::mkfifo("listing.fifo", 0600), 0);
  // Declared outside the thread, so the lock object outlives the writer and is still there while
  // the import comes to its end.
  DirectoryLock other;
  std::thread writer([&] {
    std::ofstream fifo("listing.fifo");  // opens once the import reads the listing
    fifo << Listing(Programme("20261201100000", "5", "Casablanca"));
    // Sends the listing on before the lock is taken, but the pipe stays open until the lambda
    // ends. The import therefore sees the end of the file only after Take has returned, and meets
    // the lock on each run without any waiting time in the test.
    fifo.flush();
    // That the lock can be had at this moment also shows that the import does not hold it while it
    // reads.
    EXPECT_EQ(other.Take(), DirectoryLock::Outcome::Taken);
  });
  const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.fifo"});
  // Joined before the checks: the thread uses the lock object and the pipe, and a thread destroyed
  // without a join would end the whole test program.
  writer.join();
  EXPECT_EQ(r.status, 4);
  // The number is what the import would have added; the line looked for next says that it was not
  // written.
  EXPECT_EQ(ReportNumber(r.out, "Showings added"), 1) << r.out;
  EXPECT_NE(r.out.find("\nNothing written: KDL is already running in this directory"),
            std::string::npos)
      << r.out;
  // Only the beginning is compared, since rfind from position 0 finds a match nowhere else; the
  // rest of the message is left open.
  EXPECT_EQ(r.err.rfind("KDL import-xmltv: KDL is already running in this directory", 0), 0u)
      << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100\r\n");
}

}  // namespace
}  // namespace kdl::test
