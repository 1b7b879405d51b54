// KDL import-xmltv, run in-process in a fresh directory: times and zones, the month's dates,
// which programmes and titles, channels, the safety of the XML reader, and all or nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ImportTestSupport.h"
#include "cli/CommandLine.h"
#include "cli/ImportXmltv.h"
#include "harness/Harness.h"
#include "harness/RealFaults.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/LibXml2.h"
#include "records/ShowtimeSyntax.h"

namespace kdl::test {
namespace {

// A token is the channel, two digits of date and four of time: " 5290059" is channel 5 on date 29
// at 00:59. The starts are instants, and the tokens are expected in the local time of the case's
// zone.
TEST_F(ImportTest, TimesAcrossZonesAndDaylightSavingTime) {
  struct Case {
    const char* what;
    const char* tz;
    const char* month;
    std::vector<std::string> starts;
    std::string data;  // CASABLANCA's data line; empty: no record
    // Expected counts, 0 unless a case says otherwise. They are compared in every case, so a
    // showing that is wrongly dropped also shows up here.
    long again = 0, badTime = 0;
    long already = 0;  // the second instant of a repeated hour: its token is there already
  };
  // London: 00:59 UTC is still 00:59, but 01:00 UTC is already 02:00, so no token falls in the
  // skipped hour. In autumn 00:30 UTC is 01:30 in summer time and 01:30 UTC is 01:30 again, so
  // both give 5250130. New York skips from 01:59 to 03:00. 19:30 at -0500 is 00:30 UTC on the next
  // day, and 19:30 PDT (-0700) is 02:30 UTC on the 10th. Of the eight bad times, one is empty and
  // one has text after a good offset.
  const std::vector<Case> cases = {
      {"London, either side of the spring change (01:00 UTC on 29 March)",
       "Europe/London",
       "2026-03",
       {"20260329005900 +0000", "20260329010000 +0000"},
       " 5290059 5290200"},
      {"London, the repeated hour in autumn: two instants, one token",
       "Europe/London",
       "2026-10",
       {"20261025003000 +0000", "20261025013000 +0000"},
       " 5250130",
       0,
       0,
       1},
      {"New York, either side of the spring change (07:00 UTC on 8 March)",
       "America/New_York",
       "2026-03",
       {"20260308065900 +0000", "20260308070000 +0000"},
       " 5080159 5080300"},
      {"a negative offset, into the next day",
       "Europe/London",
       "2026-12",
       {"20261205193000 -0500"},
       " 5060030"},
      {"an offset that is not the zone's own at that date",
       "Europe/London",
       "2026-12",
       {"20261205193000 +0100"},
       " 5051830"},
      {"+0000 in summer time", "Europe/London", "2026-07", {"20260715120000 +0000"}, " 5151300"},
      {"+0000 for New York in winter, early and late in the month",
       "America/New_York",
       "2026-12",
       {"20261205193000 +0000", "20261215193000 +0000"},
       " 5051430 5151430"},
      {"+0000 for New York in summer",
       "America/New_York",
       "2026-07",
       {"20260705193000 +0000"},
       " 5051530"},
      {"zone names, no zone (UTC), no seconds, seconds dropped",
       "Europe/London",
       "2026-12",
       {"20261205193000 EST", "202612061930", "20261207193059 +0000", "20261208193000CET",
        "20261209193000 PDT"},
       " 5060030 5061930 5071930 5081830 5100230"},
      {"an unknown zone name and other bad times are left out",
       "UTC",
       "2026-12",
       {"20261205193000 XYZ", "20261205193000 +05", "2026120519", "20261305193000",
        "20261232193000", "20261205243000", "", "20261205193000 +0000 x"},
       "",
       0,
       8},
  };
  // A new harness for each case, so that CURRFIL starts without tokens and "Already present"
  // counts only what this listing repeats.
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    std::string body;
    for (const std::string& start : c.starts) body += Programme(start, "5", "Casablanca");
    h.WriteFile("listing.xml", Listing(body));
    const Outcome r = Import(h, {"--tz", c.tz, "--month", c.month, "listing.xml"});
    // The status is 0 even in the case whose starts are all bad: a bad time costs its programme,
    // not the import.
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(h.ReadFile("CURRFIL"), c.data.empty() ? "" : "CASABLANCA\r\n" + c.data + "\r\n")
        << c.what;
    EXPECT_EQ(ReportNumber(r.out, "Already present"), c.already) << c.what;
    EXPECT_EQ(ReportNumber(r.out, "Duplicates in the listing"), c.again) << c.what;
    EXPECT_EQ(ReportNumber(r.out, "Left out by a bad time"), c.badTime) << c.what;
  }
}

TEST_F(ImportTest, TheZoneComesFromTzUnlessGiven) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  h.WriteFile("listing.xml", Listing(Programme("20261205193000 +0000", "5", "Casablanca")));
  // 19:30 UTC on 5 December is 14:30 in New York, so 5051430 below can come only from a zone taken
  // from this variable.
  setenv("TZ", "America/New_York", 1);
  EXPECT_EQ(Import(h, {"--month=2026-12", "--dry-run", "listing.xml"}).status, 0);
  EXPECT_EQ(Import(h, {"--month=2026-12", "listing.xml"}).status, 0);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5051430\r\n");
  // An unknown zone is a wrong command line, in TZ or --tz.
  EXPECT_EQ(Import(h, {"--tz=Mars/Olympus", "listing.xml"}).status, 2);
  setenv("TZ", "Nowhere/Atall", 1);
  EXPECT_EQ(Import(h, {"--month=2026-12", "listing.xml"}).status, 2);
  // Neither refused command line changed the record that the import before them wrote.
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5051430\r\n");
}

// The number of a date is the count of days from the 1st of --month, plus one, and may pass the
// month's end. For December 2026, 8 January is 31 + 8 = 39, the last date taken, and 9 January
// would be 40.
TEST_F(ImportTest, DatesCountOnFromTheFirstOfTheMonth) {
  struct Case {
    const char* what;
    const char* month;
    const char* start;
    const char* data;  // empty: left out by date
  };
  // The two February cases differ by the leap day alone: 1 March is date 30 in 2028 and date 29 in
  // 2027. The last case has the same day and month as date 01, so it fails if the year is not part
  // of the reckoning.
  const std::vector<Case> cases = {
      {"the 1st is date 01", "2026-12", "20261201000000", " 5010000"},
      {"date 32 in a 31-day month", "2026-12", "20270101120000", " 5321200"},
      {"date 31 in a 30-day month", "2026-11", "20261201120000", " 5311200"},
      {"date 30 after a leap February", "2028-02", "20280301000000", " 5300000"},
      {"date 29 after a February of 28 days", "2027-02", "20270301000000", " 5290000"},
      {"December runs on into January: date 39", "2026-12", "20270108235900", " 5392359"},
      {"date 40 is left out", "2026-12", "20270109000000", ""},
      {"the day before the 1st is left out", "2026-12", "20261130235900", ""},
      {"a year later is left out", "2026-12", "20271201000000", ""},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    h.WriteFile("listing.xml", Listing(Programme(c.start, "5", "Casablanca")));
    const Outcome r = Import(h, {"--tz=UTC", "--month", c.month, "listing.xml"});
    // A showing outside the dates is counted and left out; it does not make the import fail.
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    const std::string data = c.data;
    EXPECT_EQ(h.ReadFile("CURRFIL"), data.empty() ? "" : "CASABLANCA\r\n" + data + "\r\n")
        << c.what;
    EXPECT_EQ(ReportNumber(r.out, "Left out by date"), data.empty() ? 1 : 0) << c.what;
  }
}

TEST_F(ImportTest, WhichProgrammesAndUnderWhichTitle) {
  Harness h;
  // CP437: 0x82 is e acute.
  h.WriteFile("LIBFIL",
              "LAW AND ORDER\r\nCops.\r\nCASABLANCA\r\nA film.\r\nTHIRD MAN, THE\r\nLime.\r\n"
              "THE THIRD MAN\r\nThe exact one.\r\nFBI\r\nThe short one.\r\nCasablanca\r\n"
              "Second, never stored.\r\nAM\x82LIE\r\nMontmartre.\r\nCHEERS\r\nA bar.\r\n"
              "TOM AND JERRY\r\nCat and mouse.\r\n");
  std::string body;
  body += Programme("20261201100000", "5", "Law &amp; Order");
  body += Programme("20261201110000", "5", "Casablanca (1942)");
  body += Programme("20261201120000", "5", "The Third Man");
  body += Programme("20261201130000", "5", "FBI: Most Wanted");
  body += Programme("20261201140000", "5", "Am\xc3\xa9lie");
  body += Programme("20261201150000", "5", "Amelie");
  // Any title of a programme, whatever its lang.
  body +=
      "<programme start=\"20261201160000\" channel=\"5\"><title lang=\"de\">Der dritte "
      "Mann</title><title lang=\"en\">The Third Man</title></programme>\n";
  // --title picks programmes the library lacks; stored upper-cased, in code page 437.
  body += Programme("20261201170000", "5", "Doctor   Who");
  body += Programme("20261201180000", "5", "f\xc3\xaate de \xc5\x93uvres et \xe2\x82\xac");
  body += Programme("20261201190000", "5", "Not Wanted");
  // A title given as CDATA, and one of text and CDATA pieces, read whole.
  body += Programme("20261201200000", "5", "<![CDATA[Cheers]]>");
  body += Programme("20261201210000", "5", "Tom <![CDATA[&]]> Jerry");
  h.WriteFile("listing.xml", Listing(body));
  const Outcome r =
      Import(h, {"--tz=UTC", "--month=2026-12", "--title", "doctor who",
                 "--title=F\xc3\xaate de \xc5\x93uvres et \xe2\x82\xac", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "LAW AND ORDER\r\n 5011000\r\n"
            "CASABLANCA\r\n 5011100\r\n"
            "THE THIRD MAN\r\n 5011200 5011600\r\n"
            "AM\x82LIE\r\n 5011400 5011500\r\n"
            "DOCTOR WHO\r\n 5011700\r\n"
            "F\x88TE DE ?UVRES ET ?\r\n 5011800\r\n"
            "CHEERS\r\n 5012000\r\n"
            "TOM AND JERRY\r\n 5012100\r\n");
  EXPECT_EQ(ReportNumber(r.out, "Programmes read"), 12);
  EXPECT_EQ(ReportNumber(r.out, "Programmes matched"), 10);
  EXPECT_EQ(ReportNumber(r.out, "Showings added"), 10);
}

TEST_F(ImportTest, NewOnlyLeavesOutWhatWasShownBefore) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  h.WriteFile("listing.xml",
              Listing(Programme("20261201100000", "5", "Casablanca", "<previously-shown/>") +
                      Programme("20261202100000", "5", "Casablanca")));
  // The first programme is marked as shown before and the second is not, so one token is expected,
  // that of date 02.
  Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "--new-only", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5021000\r\n");
  EXPECT_EQ(ReportNumber(r.out, "Left out as shown before"), 1);
  r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  // Without the option the first programme is taken too. Its token goes to the end of the data
  // line: tokens stand in the order they were added, not by date.
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5021000 5011000\r\n");
}

TEST_F(ImportTest, ChannelsThroughTheMapOrTheirOwnNames) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  // Map lines as the import has to take them: a comment on a line of its own or after an entry, an
  // empty line, two ids for one channel, and an id alone, which means showings stored without a
  // channel.
  h.WriteFile("CHANNELS",
              "# the map\n"
              "bbc2.example   B2   # BBC Two\n"
              "bbc2hd.example B2\n"
              "\n"
              "plain.example\n"
              "over.example  OV\n");
  std::string body =
      "<channel id=\"named.example\"><display-name>Named</display-name><display-name>"
      "N\xc3\xa9</display-name></channel>\n"
      "<channel id=\"long.example\"><display-name>Long Name</display-name></channel>\n";
  // One programme for each way a channel can be found or missed. Only "named.example" and
  // "long.example" have a <channel> element. "7" is short enough to serve as its own name, and the
  // last programme has an empty id.
  const char* channels[] = {"bbc2.example",
                            "bbc2hd.example",
                            "plain.example",
                            "over.example",
                            "named.example",
                            "long.example",
                            "7",
                            "nochannel.example",
                            ""};
  // The hours run from 10 to 18 in the order of the array, so each token's time tells which
  // channel id it belongs to.
  int hour = 10;
  for (const char* c : channels) {
    body += Programme("20261201" + std::to_string(hour++) + "0000", c, "Casablanca");
  }
  h.WriteFile("listing.xml", Listing(body));
  const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "--map=over.example=9", "--map",
                               "nochannel.example=X", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 10 and 11 both B2, 12 without a channel, 13 by --map over the file, 14 by its display name
  // (0x82 is e acute), 16 by its id, 17 by --map (no <channel> element); 15 and 18 left out.
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "CASABLANCA\r\n B2011000 B2011100 011200 9011300 N\x82"
            "011400 7011600 "
            "X011700\r\n");
  EXPECT_EQ(ReportNumber(r.out, "Left out by channel"), 2);
}

// Code 10 of code page 437 (U+25D9) is the line feed of the title files: a display name of it
// is no channel (the next name is tried), so no showing can split its data line.
TEST_F(ImportTest, ALineFeedIsNoChannel) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  const std::string body =
      "<channel id=\"lf.example\"><display-name>\xe2\x97\x99</display-name></channel>\n"
      "<channel id=\"next.example\"><display-name>\xe2\x97\x99</display-name>"
      "<display-name>W</display-name></channel>\n" +
      Programme("20261201100000", "lf.example", "Casablanca") +
      Programme("20261201110000", "next.example", "Casablanca") +
      Programme("20261201120000", "\xe2\x97\x99", "Casablanca");
  h.WriteFile("listing.xml", Listing(body));
  const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n W011100\r\n");
  EXPECT_EQ(ReportNumber(r.out, "Left out by channel"), 2);
}

TEST_F(ImportTest, WrongMapsAreRefusedWithTheirPlace) {
  struct Case {
    std::string map;
    std::vector<std::string> options;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a.example ABC\n",
       {},
       1,
       "KDL import-xmltv: CHANNELS:1: 'ABC' is not a KDL channel: at most 2 characters of code "
       "page 437\n"},
      {"a.example A\n# two\na.example B\n",
       {},
       1,
       "KDL import-xmltv: CHANNELS:3: a.example is mapped to 'A' already (CHANNELS:1); one id "
       "maps to one channel\n"},
      {"a.example A B\n",
       {},
       1,
       "KDL import-xmltv: CHANNELS:1: a line holds an XMLTV channel id and a KDL channel (0 to 2 "
       "characters), nothing more\n"},
      {"a.example \xe2\x82\xac\n",
       {},
       1,
       "KDL import-xmltv: CHANNELS:1: '\xe2\x82\xac' is not a KDL channel: at most 2 characters "
       "of code page 437\n"},
      {"",
       {"--map=a.example=A", "--map=a.example=B"},
       2,
       "--map gives a.example two channels, 'A' and 'B'\n"},
      {"", {"--map=a.example"}, 2, "--map wants XMLTV-ID=CH, not 'a.example'\n"},
      // Control bytes of the file are shown as \xNN: a NUL would cut the message short, an
      // escape would reach the terminal.
      {std::string("a.example A\0B\n", 14),
       {},
       1,
       "KDL import-xmltv: CHANNELS:1: 'A\\x00B' is not a KDL channel: at most 2 characters of "
       "code page 437\n"},
      {"a\x1b[2J.example A\na\x1b[2J.example B\n",
       {},
       1,
       "KDL import-xmltv: CHANNELS:2: a\\x1B[2J.example is mapped to 'A' already (CHANNELS:1); "
       "one id maps to one channel\n"},
      // U+25D9 is code 10 of code page 437, which would end the data line in CURRFIL.
      {"a.example \xe2\x97\x99\n",
       {},
       1,
       "KDL import-xmltv: CHANNELS:1: '\xe2\x97\x99' is not a KDL channel: code 10 of code "
       "page 437 (\xe2\x97\x99) ends a line of CURRFIL\n"},
      {"",
       {"--map=a.example=A\xe2\x97\x99"},
       2,
       "--map a.example=A\xe2\x97\x99: 'A\xe2\x97\x99' is not a KDL channel: code 10 of code "
       "page 437 (\xe2\x97\x99) ends a line of CURRFIL\n"},
      {"",
       {"--map-file=missing"},
       1,
       "KDL import-xmltv: cannot open missing: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("CURRFIL", "CASABLANCA\r\n 5010100\r\n");
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    if (!c.map.empty()) h.WriteFile("CHANNELS", c.map);
    h.WriteFile("listing.xml", Listing(Programme("20261202100000", "a.example", "Casablanca")));
    std::vector<std::string> args = c.options;
    for (const char* a : {"--tz=UTC", "--month=2026-12", "listing.xml"}) args.push_back(a);
    const Outcome r = Import(h, args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100\r\n");
  }
}

// Needs neither LIBFIL nor a month or zone. Ids declared by <channel> come first in the listing's
// order, even with no programmes, and an id found only on a programme follows.
TEST_F(ImportTest, ListChannelsShowsEveryIdAndWritesNothing) {
  Harness h;
  h.WriteFile("CHANNELS", "bbc2.example B2\nplain.example\n");
  h.WriteFile("listing.xml",
              Listing("<channel id=\"bbc2.example\"><display-name>BBC Two</display-name>"
                      "<display-name>BBC 2</display-name></channel>\n"
                      "<channel id=\"quiet.example\"><display-name>Q</display-name></channel>\n"
                      "<channel id=\"plain.example\"/>\n" +
                      Programme("20261201100000", "bbc2.example", "A") +
                      Programme("20261201110000", "bbc2.example", "B") +
                      Programme("20261201110000", "plain.example", "B") +
                      Programme("20261201120000", "only.on.programmes", "C")));
  const Outcome r = Import(h, {"--list-channels", "--map=quiet.example=QQ", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The first column is as wide as the longest id, the 18 characters of "only.on.programmes", plus
  // two blanks. A channel without display names keeps the two blanks before the empty last column.
  EXPECT_EQ(r.out,
            "CHANNEL ID          MAP   PROGRAMMES  DISPLAY NAMES\n"
            "bbc2.example        B2             2  BBC Two | BBC 2\n"
            "quiet.example       QQ             0  Q\n"
            "plain.example       \"\"             1  \n"
            "only.on.programmes  -              1  \n"
            "4 channels; \"-\" is not imported, \"\" is imported without a channel.\n");
  EXPECT_FALSE(h.FileExists("CURRFIL"));
  // No lock file either: listing the channels does not take the directory.
  EXPECT_FALSE(h.FileExists("KDL.LCK"));
}

// The usual CURRFIL at the start of a test: one showing on channel 5, date 01 at 01:00. Tests of
// failing imports compare the file with it afterwards.
const std::string Before = "CASABLANCA\r\n 5010100\r\n";

TEST_F(ImportTest, ABadListingLeavesCurrfilAsItWas) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string err;  // the message after "KDL import-xmltv: "
  };
  const std::string good = Programme("20261202100000", "5", "Casablanca");
  const std::string whole = Listing(good + good);
  const std::vector<Case> cases = {
      {"cut short", whole.substr(0, whole.size() - 30),
       "listing.xml:4: cut short at line 4: the file ends before the listing does"},
      {"bad UTF-8", Listing(good + Programme("20261203100000", "5", "Casa\xc3(blanca")),
       "listing.xml:4: Input is not proper UTF-8, indicate encoding !"},
      {"an undeclared entity", Listing(good + Programme("20261203100000", "5", "Casa&nbsp;blanca")),
       "listing.xml:4: Entity 'nbsp' not defined"},
      {"an undeclared entity with a DTD that is never loaded",
       Listing(good + Programme("20261203100000", "5", "Casa&nbsp;blanca"),
               "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"),
       "listing.xml:5: Entity 'nbsp' not defined"},
      {"an external entity",
       Listing(good + Programme("20261203100000", "5", "&secret;"),
               "<!DOCTYPE tv [\n<!ENTITY secret SYSTEM \"secret.txt\">\n]>\n"),
       "listing.xml:7: the external entity 'secret' is not read"},
      {"an external parameter entity",
       Listing(good + Programme("20261203100000", "5", "Casa&nbsp;blanca"),
               "<!DOCTYPE tv [\n<!ENTITY % dtd SYSTEM \"xmltv.dtd\">\n%dtd;\n]>\n"),
       "listing.xml:8: Entity 'nbsp' not defined"},
      {"not a listing", "<?xml version=\"1.0\"?>\n<html>\n" + good + "</html>\n",
       "listing.xml:2: this is not an XMLTV listing: its root element is <html>, not <tv>"},
      {"an empty file", "", "listing.xml:1: the file is empty"},
      {"two listings in one file", Listing(good) + Listing(good),
       "listing.xml:5: XML declaration allowed only at the start of the document"},
      {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"X-NONE\"?>\n<tv/>\n",
       "listing.xml:1: Unsupported encoding X-NONE"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("CURRFIL", Before);
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    // What a DTD or an external entity would bring, if they were ever read.
    h.WriteFile("xmltv.dtd", "<!ENTITY nbsp \"&#160;\">\n");
    h.WriteFile("secret.txt", "Casablanca");
    h.WriteFile("listing.xml", c.bytes);
    const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "KDL import-xmltv: " + c.err + "\n") << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(h.ReadFile("CURRFIL"), Before) << c.what;
    EXPECT_FALSE(h.FileExists("CURRFIL.new")) << c.what;
  }
}

// libxml2 is loaded only when a listing is read; when it cannot be, import-xmltv says which
// library and package it needs, and writes nothing.
TEST_F(ImportTest, WithoutLibxml2NothingIsWritten) {
  struct Case {
    const char* library;
    std::string why;  // what the loader says, after "NAME (Debian package libxml2): "
  };
  // Two ways to fail: the loader does not find the file at all, or it loads a library that lacks
  // the functions wanted.
  const std::vector<Case> cases = {
      {"libkdl-no-such-library.so.2",
       "libkdl-no-such-library.so.2: cannot open shared object file: No such file or directory"},
      // A library that loads but is not libxml2.
      {"libz.so.1", "undefined symbol: xmlInitParser"},
  };
  // Puts the name back when the test is left, also through a failure halfway. The name holds for
  // the whole process, so later tests would otherwise look for the wrong library.
  struct Restore {
    ~Restore() { SetLibXml2NameForTests(""); }
  } restore;
  const std::string listing = Listing(Programme("20261202100000", "5", "Casablanca"));
  for (const Case& c : cases) {
    // Two options that write nothing in any case and one that does. The listing's programme is not
    // marked as shown before, so --new-only leaves it in and is a real import here.
    for (const char* option : {"--dry-run", "--list-channels", "--new-only"}) {
      Harness h;
      h.WriteFile("CURRFIL", Before);
      h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
      h.WriteFile("listing.xml", listing);
      SetLibXml2NameForTests(c.library);
      const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", option, "listing.xml"});
      const std::string what = std::string(c.library) + " " + option;
      EXPECT_EQ(r.status, 1) << what;
      const std::string head =
          "KDL import-xmltv: cannot load " + std::string(c.library) + " (Debian package libxml2): ";
      // Only the start of the message and the loader's reason are compared, so what the loader
      // puts between them may vary.
      EXPECT_EQ(r.err.substr(0, head.size()), head) << what << ": " << r.err;
      EXPECT_NE(r.err.find(c.why), std::string::npos) << what << ": " << r.err;
      EXPECT_EQ(r.err.back(), '\n') << what;
      // The first newline has to be the last character, which makes the message exactly one line.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": one line";
      EXPECT_EQ(r.out, "") << what;
      EXPECT_EQ(h.ReadFile("CURRFIL"), Before) << what;
      EXPECT_FALSE(h.FileExists("CURRFIL.new")) << what;

      // With the library back, the same import goes through.
      SetLibXml2NameForTests("");
      const Outcome again = Import(h, {"--tz=UTC", "--month=2026-12", option, "listing.xml"});
      EXPECT_EQ(again.status, 0) << what << ": " << again.err;
      // The other two options leave CURRFIL as it was even when the run succeeds, so only here is
      // there a new token to look for.
      if (std::string(option) == "--new-only") {
        EXPECT_NE(h.ReadFile("CURRFIL").find(" 5021000"), std::string::npos) << what;
      }
    }
  }
}

TEST_F(ImportTest, DeclaredEntitiesEncodingsAndCompressedFiles) {
  Harness h;
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\nAM\x82LIE\r\nMontmartre.\r\n");
  // An internal entity that the file declares stands for its text.
  h.WriteFile("entity.xml", Listing(Programme("20261201100000", "5", "&c;"),
                                    "<!DOCTYPE tv [<!ENTITY c \"Casa&#98;lanca\">]>\n"));
  // ISO-8859-1: 0xE9 is e acute.
  h.WriteFile("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<tv>\n" +
                                Programme("20261201110000", "5", "Am\xe9lie") + "</tv>\n");
  // gzip, whatever the name.
  const std::string listing = Listing(Programme("20261201120000", "5", "Casablanca"));
  // zlib opens the name relative to the current directory, which therefore has to be the harness's
  // directory: h.ReadFile finds the same file below.
  gzFile gz = gzopen("listing.gz", "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, listing.data(), static_cast<unsigned>(listing.size()));
  // Closing writes out the rest of the data and the gzip trailer. Until then the file on the disk
  // is not complete.
  gzclose(gz);
  // All three go into the same CURRFIL. The first and the last are for CASABLANCA, at 10:00 and
  // 12:00, and share its record; the one at 11:00 opens the record of the other title.
  for (const char* file : {"entity.xml", "latin1.xml", "listing.gz"}) {
    const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", file});
    EXPECT_EQ(r.status, 0) << file << r.err;
  }
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5011000 5011200\r\nAM\x82LIE\r\n 5011100\r\n");

  // A compressed file cut short is an error like any other.
  const std::string packed = h.ReadFile("listing.gz");
  // A gzip file ends in a trailer of eight bytes, so cutting twelve also takes four bytes of the
  // compressed data itself.
  h.WriteFile("short.gz", packed.substr(0, packed.size() - 12));
  Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "short.gz"});
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 tests only how the message begins; the reason that follows is left open.
  EXPECT_EQ(r.err.rfind("KDL import-xmltv: cannot read short.gz: ", 0), 0u) << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5011000 5011200\r\nAM\x82LIE\r\n 5011100\r\n");

  // Two compressed parts one after the other are one listing, split anywhere.
  const std::string later = Listing(Programme("20261201130000", "5", "Casablanca"));
  // The cut does not fall between elements on purpose, and neither half is a well-formed listing.
  // The import can succeed only if the unpacked halves are joined before the XML is read.
  const size_t half = later.size() / 2 + 3;
  std::string parts;
  for (const std::string& part : {later.substr(0, half), later.substr(half)}) {
    // Opening with "wb" empties part.gz, so each round leaves one compressed part, which is then
    // added to parts.
    gz = gzopen("part.gz", "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, part.data(), static_cast<unsigned>(part.size()));
    gzclose(gz);
    parts += h.ReadFile("part.gz");
  }
  h.WriteFile("parts.gz", parts);
  r = Import(h, {"--tz=UTC", "--month=2026-12", "parts.gz"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "CASABLANCA\r\n 5011000 5011200 5011300\r\nAM\x82LIE\r\n 5011100\r\n");

  // Bytes after the compressed data: the listing is whole, so it is read, with a warning.
  for (const std::string& junk :
       {std::string("junk\n"), std::string("\n"), std::string(9000, 'x')}) {
    h.WriteFile("junk.gz", packed + junk);
    // A dry run, so CURRFIL stays the same for all three kinds of junk. The showing at 12:00 was
    // imported from listing.gz above, hence one "Already present" each time.
    r = Import(h, {"--tz=UTC", "--month=2026-12", "--dry-run", "junk.gz"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "KDL import-xmltv: warning: junk.gz: what follows the compressed data was "
              "ignored\n")
        << junk.size();
    EXPECT_EQ(ReportNumber(r.out, "Already present"), 1) << junk.size();
  }
}

TEST_F(ImportTest, TheReportInFull) {
  Harness h;
  h.WriteFile("CURRFIL", Before);
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\nPSYCHO\r\nHitchcock.\r\n");
  h.WriteFile("listing.xml",
              Listing(Programme("20261201010000", "5", "Casablanca") +      // already there
                      Programme("20261201020000", "5", "Casablanca") +      // added
                      Programme("20261201020000", "5", "Casablanca") +      // listed twice
                      Programme("20261201030000", "5", "Psycho") +          // a new record
                      Programme("20261101030000", "5", "Psycho") +          // by date
                      Programme("20261201030000", "a.example", "Psycho") +  // by channel
                      Programme("20261201030000 XYZ", "5", "Psycho") +      // by a bad time
                      Programme("20261201030000", "5", "Vertigo")));        // not wanted
  Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "--dry-run", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string counts =
      "Programmes read:                  8\n"
      "Programmes matched:               7\n"
      "Showings added:                   2\n"
      "Already present:                  1\n"
      "Duplicates in the listing:        1\n"
      "Left out by date:                 1\n"
      "Left out by channel:              1\n"
      "Left out by a bad time:           1\n";
  const std::string weekday =
      "Date 01 is 2026-12-01, a TUESDAY: choose TUE on the schedule's setup screen.\n";
  const std::string records = "Records to write:                 2 (1 changed, 1 new)\n";
  // CURRFIL holds showings and no MONTH says their month: --month does, and MONTH is written.
  const std::string noMonth = "CURRFIL had no MONTH; its dates taken as 2026-12's\n";
  EXPECT_EQ(r.out, noMonth + counts + records + weekday + "Nothing written (--dry-run).\n");
  // The bad time with its place, its channel and its programme.
  EXPECT_EQ(r.err,
            "KDL import-xmltv: listing.xml:9: bad time \"20261201030000 XYZ\" (channel 5, "
            "\"Psycho\")\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), Before);
  EXPECT_FALSE(h.FileExists("MONTH"));
  EXPECT_FALSE(h.FileExists("KDL.LCK"));  // a dry run takes no lock

  r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, noMonth + counts + records + weekday + "CURRFIL written.\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100 5010200\r\nPSYCHO\r\n 5010300\r\n");
  EXPECT_EQ(h.ReadFile("MONTH"), "2026-12\n");
  EXPECT_FALSE(h.FileExists("MONTH.new"));

  // The same listing again changes nothing, and CURRFIL is not rewritten.
  h.WriteFile("WFL", "untouched");
  r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  EXPECT_EQ(ReportNumber(r.out, "Showings added"), 0);
  EXPECT_EQ(ReportNumber(r.out, "Already present"), 3);
  EXPECT_EQ(ReportNumber(r.out, "Duplicates in the listing"), 1);
  EXPECT_EQ(ReportNumber(r.out, "Records to write"), 0);
  EXPECT_NE(r.out.find("\nNothing to write: CURRFIL is as it was.\n"), std::string::npos) << r.out;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100 5010200\r\nPSYCHO\r\n 5010300\r\n");
  EXPECT_EQ(h.ReadFile("WFL"), "untouched");
}

TEST_F(ImportTest, MoreThan200RecordsWritesNothing) {
  Harness h;
  std::string current;
  for (int i = 1; i <= 199; ++i) current += "T" + std::to_string(i) + "\r\n 5010100\r\n";
  h.WriteFile("CURRFIL", current);
  h.WriteFile("LIBFIL", "A\r\n.\r\nB\r\n.\r\n");
  h.WriteFile("one.xml", Listing(Programme("20261201100000", "5", "A")));
  h.WriteFile("two.xml", Listing(Programme("20261201100000", "5", "A") +
                                 Programme("20261201100000", "5", "B")));
  Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "two.xml"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "KDL import-xmltv: CURRFIL would hold 201 records (199 and 2 new ones), more than the "
            "200 it may hold; nothing was written\n"
            "KDL import-xmltv: the titles with the most showings are \"A\" (1), \"B\" (1), "
            "\"T1\" (1), \"T10\" (1) and \"T100\" (1); first=N in WANTED keeps a title to its "
            "earliest N showings (20 fill a record)\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), current);
  // The 200th record is allowed.
  r = Import(h, {"--tz=UTC", "--month=2026-12", "one.xml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), current + "A\r\n 5011000\r\n");
}

// Where two file contents first differ, without printing megabytes.
std::string FirstDifference(const std::string& got, const std::string& want) {
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  // When one content is the start of the other, the loop stops at the shorter one's end: "abc"
  // where "ab" was wanted gives "differs at byte 2, 3 bytes where 2 were wanted".
  if (at == got.size() && at == want.size()) return "";
  return "differs at byte " + std::to_string(at) + ", " + std::to_string(got.size()) +
         " bytes where " + std::to_string(want.size()) + " were wanted";
}

// n characters that run through the alphabet, so that a cut shows.
std::string Letters(size_t n, char first) {
  std::string line(n, ' ');
  // The callers pass 'A' or 'a'. With another first character the 26 steps would run on past the
  // letters.
  for (size_t i = 0; i < n; ++i) line[i] = static_cast<char>(first + i % 26);
  return line;
}

// " 5DDHH00", n tokens of channel 5 from date 01 at 00:00 on, an hour apart: 8 characters each,
// so the 255th character of the line falls inside the 32nd token.
std::string HourlyTokens(int n) {
  std::string data;
  char token[16];
  for (int i = 0; i < n; ++i) {
    // i counts hours from the start of date 01. For i = 32 this gives " 5020800", date 02 at
    // 08:00, which begins after 32 * 8 = 256 characters; the 49th token, i = 48, is " 5030000".
    std::snprintf(token, sizeof token, " 5%02d%02d00", 1 + i / 24, i % 24);
    data += token;
  }
  return data;
}

TEST_F(ImportTest, LongLinesComeBackWhole) {
  const std::string tokens395 = HourlyTokens(49) + "   ";  // 49 valid tokens: too many
  const std::string title311 = "TITLE LONG " + Letters(300, 'A');
  const std::string megabytes = Letters(3'500'000, 'a');  // one bad token of 3.5 MB
  ASSERT_EQ(tokens395.size(), 395u);
  ASSERT_EQ(title311.size(), 311u);

  // Records of other titles than the one that gets showings come back byte for byte.
  const std::vector<std::pair<const char*, std::string>> untouched = {
      {"a data line of 395 characters", "LONG CURR\r\n" + tokens395 + "\r\n"},
      {"a title of 311 characters", title311 + "\r\n 05012000\r\n"},
      {"a data line of 3.5 MB", "NOTES\r\n" + megabytes + "\r\n"},
      {"a title of 3.5 MB", megabytes + "\r\n 5010100\r\n"},
  };
  for (const auto& [what, record] : untouched) {
    Harness h;
    h.WriteFile("CURRFIL", "CASABLANCA\r\n 5010100\r\n" + record + "PSYCHO\r\n 5010300\r\n");
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    h.WriteFile("listing.xml", Listing(Programme("20261201020000", "5", "Casablanca")));
    const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
    EXPECT_EQ(r.status, 0) << what << ": " << r.err;
    EXPECT_EQ(ReportNumber(r.out, "Records to write"), 1) << what;
    EXPECT_EQ(FirstDifference(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100 5010200\r\n" + record +
                                                         "PSYCHO\r\n 5010300\r\n"),
              "")
        << what;
  }

  // The title's own record with a data line over 254 characters is not touched, whatever the
  // showtime check says of it: the new showings go into a new record. Every token of the line
  // counts as present, those past the 255th character too.
  const std::string padded = " 5010100" + std::string(300, ' ') + " 5020800";  // 316, valid
  ASSERT_EQ(FindShowtimeFaults(padded).result, 0);
  ASSERT_EQ(FindShowtimeFaults(tokens395).result, TooManyShowtimes);
  struct Case {
    const char* what;
    std::string data;
    int present;
  };
  const std::vector<Case> own = {
      {"two valid tokens with 300 blanks between them", padded, 1},
      {"49 valid tokens", tokens395, 1},
  };
  for (const Case& c : own) {
    Harness h;
    const std::string before = "CASABLANCA\r\n" + c.data + "\r\nPSYCHO\r\n 5010300\r\n";
    h.WriteFile("CURRFIL", before);
    h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
    // 08:00 on date 02 stands past the 255th character in both lines.
    h.WriteFile("listing.xml", Listing(Programme("20261202080000", "5", "Casablanca") +
                                       Programme("20261203100000", "5", "Casablanca")));
    const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(ReportNumber(r.out, "Showings added"), 1) << c.what;
    EXPECT_EQ(ReportNumber(r.out, "Already present"), c.present) << c.what;
    EXPECT_NE(r.out.find("Records to write:                 1 (0 changed, 1 new)\n"),
              std::string::npos)
        << c.what << ":\n"
        << r.out;
    EXPECT_EQ(FirstDifference(h.ReadFile("CURRFIL"), before + "CASABLANCA\r\n 5031000\r\n"), "")
        << c.what;
  }
}

TEST_F(ImportTest, AnotherKdlInTheDirectoryOrAFullDisk) {
  Harness h;
  h.WriteFile("CURRFIL", Before);
  h.WriteFile("MONTH", "2026-12\n");  // CURRFIL alone is written
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  h.WriteFile("listing.xml", Listing(Programme("20261201100000", "5", "Casablanca")));
  const std::vector<std::string> args = {"--tz=UTC", "--month=2026-12", "listing.xml"};
  {
    DirectoryLock other;
    ASSERT_EQ(other.Take(), DirectoryLock::Outcome::Taken);
    Outcome r = Import(h, args);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.rfind("KDL import-xmltv: KDL is already running in this directory", 0), 0u)
        << r.err;
    EXPECT_EQ(h.ReadFile("CURRFIL"), Before);
    std::vector<std::string> dry = args;
    dry.insert(dry.begin(), "--dry-run");
    EXPECT_EQ(Import(h, dry).status, 0);
    dry[0] = "--list-channels";
    EXPECT_EQ(Import(h, dry).status, 0);
  }
  // A write that fails: the report's last line says that nothing was written, and why.
  const std::string notWritten =
      "Nothing written: cannot write CURRFIL: No space left on device.\n";
  h.files.LimitSize(ReplacementName("CURRFIL"), 10);
  Outcome r = Import(h, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "KDL import-xmltv: cannot write CURRFIL: No space left on device; CURRFIL is as it "
            "was\n");
  EXPECT_TRUE(r.out.ends_with(notWritten)) << r.out;
  EXPECT_EQ(h.ReadFile("CURRFIL"), Before);
  EXPECT_FALSE(h.FileExists("CURRFIL.new"));
  h.files.Release();
  h.files.Fail(FileCall::Rename, "CURRFIL", 1, false, EROFS);
  r = Import(h, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "KDL import-xmltv: cannot replace CURRFIL: Read-only file system; CURRFIL is as it "
            "was\n");
  EXPECT_TRUE(r.out.ends_with("Nothing written: cannot replace CURRFIL: Read-only file system.\n"))
      << r.out;
  EXPECT_EQ(h.ReadFile("CURRFIL"), Before);
  h.files.Release();
  EXPECT_EQ(Import(h, args).status, 0);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100 5011000\r\n");

  // Eleven channels that CURRFIL would have used: the note does not say it uses them.
  const std::string eleven =
      "CASABLANCA\r\n 0010100 1010100 2010100 3010100 4010100 6010100 "
      "7010100 8010100 9010100 A010100\r\n";
  h.WriteFile("CURRFIL", eleven);
  h.files.Fail(FileCall::Rename, "CURRFIL", 1, false, EROFS);
  r = Import(h, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "KDL import-xmltv: note: CURRFIL would use 11 channels; the schedule's channel "
            "summary shows the first 10\n"
            "KDL import-xmltv: cannot replace CURRFIL: Read-only file system; CURRFIL is as it "
            "was\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), eleven);
  h.files.Release();
}

// The lock is free when the import starts, so it goes on and reads its listing; another KDL that
// takes the lock while the listing is still coming (from a FIFO here) keeps CURRFIL from being
// written: the import takes the lock again for the write, and is refused.
TEST_F(ImportTest, AKdlThatStartsWhileTheListingIsReadKeepsCurrfilFromBeingWritten) {
  Harness h;
  h.WriteFile("CURRFIL", Before);
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  ASSERT_EQ(mkfifo("listing.xml", 0600), 0) << std::strerror(errno);
  const std::string listing = Listing(Programme("20261201100000", "5", "Casablanca"));
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The other KDL: once the import has opened the listing, it takes the lock and holds it;
    // then the listing comes.
    close(report[0]);
    const int feed = open("listing.xml", O_WRONLY | O_CLOEXEC);
    DirectoryLock lock;
    const char taken = lock.Take() == DirectoryLock::Outcome::Taken ? 'y' : 'n';
    (void)!write(report[1], &taken, 1);
    (void)!write(feed, listing.data(), listing.size());
    close(feed);
    for (;;) pause();
  }
  close(report[1]);
  const Outcome r = Import(h, {"--tz=UTC", "--month=2026-12", "listing.xml"});
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  char taken = 0;
  ASSERT_EQ(read(report[0], &taken, 1), 1);
  close(report[0]);
  ASSERT_EQ(taken, 'y') << "the other process could not take the lock";
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "KDL import-xmltv: KDL is already running in this directory (process " +
                       std::to_string(other) + "). Nothing was written.\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), Before);
}

// A CURRFIL that is not a regular file (here a device or a FIFO that nobody writes, or a link
// to one) is read without waiting, and never replaced: a message that says so, status 1, and
// the device stays the device, the FIFO the FIFO. A CURRFIL with other names is replaced in one
// step, and a warning says that those names keep the old contents.
TEST_F(ImportTest, ACurrfilThatIsNoRegularFileOrHasOtherNames) {
  const std::vector<std::string> args = {"--tz=UTC", "--month=2026-12", "listing.xml"};
  for (const bool fifo : {false, true}) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::string(linked ? "a link to " : "") + (fifo ? "a FIFO" : "a device"));
      Harness h;
      const std::string node = linked ? "node" : "CURRFIL";
      std::string device;
      if (fifo) {
        ASSERT_EQ(mkfifo(node.c_str(), 0644), 0) << std::strerror(errno);
      } else {
        device = MakeNullDevice(node);
      }
      if (linked) {
        ASSERT_EQ(symlink("node", "CURRFIL"), 0);
      }
      h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
      h.WriteFile("MONTH", "2026-12\n");  // CURRFIL alone is to be written
      h.WriteFile("listing.xml", Listing(Programme("20261201100000", "5", "Casablanca")));
      alarm(30);  // an open that waits for the FIFO's writer ends the test here
      const Outcome r = Import(h, args);
      alarm(0);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err,
                "KDL import-xmltv: cannot write CURRFIL: it is not a regular file; CURRFIL is "
                "as it was\n");
      EXPECT_NE(r.out.find("Records to write:                 1 (0 changed, 1 new)\n"
                           "Date 01 is 2026-12-01, a TUESDAY: choose TUE on the schedule's "
                           "setup screen.\nNothing written: cannot write CURRFIL: it is not a "
                           "regular file.\n"),
                std::string::npos)
          << r.out;
      if (fifo) {
        struct stat st {};
        EXPECT_TRUE(stat("CURRFIL", &st) == 0 && S_ISFIFO(st.st_mode));
      } else {
        EXPECT_TRUE(IsNullDevice(device));
      }
      EXPECT_FALSE(h.FileExists("CURRFIL.new"));
      EXPECT_FALSE(h.FileExists("node.new"));
    }
  }

  Harness h;
  h.WriteFile("CURRFIL", Before);
  ASSERT_EQ(link("CURRFIL", "last-month"), 0);
  h.WriteFile("LIBFIL", "CASABLANCA\r\nA film.\r\n");
  h.WriteFile("listing.xml", Listing(Programme("20261201100000", "5", "Casablanca")));
  const Outcome r = Import(h, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "KDL import-xmltv: warning: CURRFIL had another name (a hard link), which keeps the "
            "old contents\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 5010100 5011000\r\n");
  EXPECT_EQ(h.ReadFile("last-month"), Before);
}

}  // namespace
}  // namespace kdl::test
