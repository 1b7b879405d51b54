// The sample listing imported into copies of the sample files: every record checked byte for
// byte, without and with the sample WANTED. The listing holds a week of October 2026 on five
// channels, in two zone offsets, with a programme listed twice (and once more on an HD copy of
// its channel), titles with "&" and a typographic apostrophe, a film with its year, a title in
// code page 437 ("8½"), a showing after date 39, a channel without a mapping, reruns and
// spin-offs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/CommandRun.h"
#include "harness/Harness.h"

namespace kdl::test {
namespace {

std::string SampleBytes(const std::string& name) {
  std::ifstream in(std::string(KDL_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample CURRFIL with `old` (which must occur once) replaced by `now`.
void Change(std::string& bytes, const std::string& old, const std::string& now) {
  const size_t at = bytes.find(old);
  ASSERT_NE(at, std::string::npos) << old;
  ASSERT_EQ(bytes.find(old, at + 1), std::string::npos) << old;
  bytes.replace(at, old.size(), now);
}

// `KDL import-xmltv --month=2026-10 --tz=America/New_York ARGS... listing.xml`, TZ kept.
CommandRun ImportSampleListing(std::vector<std::string> args) {
  const char* saved = std::getenv("TZ");
  const std::string savedTz = saved ? saved : "";
  args.insert(args.begin(), {"import-xmltv", "--month=2026-10", "--tz=America/New_York"});
  args.push_back("listing.xml");
  const CommandRun run = RunKdl(args);
  if (saved) {
    setenv("TZ", savedTz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  return run;
}

TEST(ImportSample, TheSampleListingIntoTheSampleFiles) {
  Harness h;
  for (const char* name : {"CURRFIL", "MONTH", "LIBFIL", "CHANNELS", "listing.xml"}) {
    h.WriteFile(name, SampleBytes(name));
  }
  const CommandRun run = ImportSampleListing({"--title", "Abbott and Costello Meet Frankenstein"});

  EXPECT_EQ(run.status, 0) << run.err;
  // The samples use ten channels already; TC is the eleventh.
  EXPECT_EQ(run.err,
            "KDL import-xmltv: note: CURRFIL uses 11 channels; the schedule's channel summary "
            "shows the first 10\n");
  EXPECT_EQ(run.out,
            "Programmes read:                 25\n"
            "Programmes matched:              16\n"
            "Showings added:                  12\n"
            "Already present:                  0\n"
            "Duplicates in the listing:        2\n"
            "Left out by date:                 1\n"
            "Left out by channel:              1\n"
            "Left out by a bad time:           0\n"
            "Records to write:                 8 (6 changed, 2 new)\n"
            "Date 01 is 2026-10-01, a THURSDAY: choose THU on the schedule's setup screen.\n"
            "CURRFIL written.\n");

  std::string expected = SampleBytes("CURRFIL");
  // WPIX (11) at 23:00 on dates 05 to 09: four fill the record to 20, the fifth starts a new one
  // with Saturday's at 10:00.
  Change(expected, " 5311330 5311400 5311430\r\n",
         " 5311330 5311400 5311430 11052300 11062300 11072300 11082300\r\n");
  // TCM (TC through CHANNELS) gives UTC: 00:00 on the 7th is 20:00 on the 6th in New York.
  Change(expected, "CASABLANCA\r\n 17041405 17142005 HB220000 HB372100\r\n",
         "CASABLANCA\r\n 17041405 17142005 HB220000 HB372100 TC062000\r\n");
  // WNET (13, by its display name) at 21:30; the showing on 9 November (date 40) is left out.
  Change(expected, "PSYCHO\r\n HB102300 HB160100 HB232130 HB312330 HB361500\r\n",
         "PSYCHO\r\n HB102300 HB160100 HB232130 HB312330 HB361500 13052130\r\n");
  // "Singin' in the Rain" with a typographic apostrophe; 16:00 UTC is 12:00 in New York.
  Change(expected, " HB011800 HB131000 HB201630 HB272000 HB351100\r\n",
         " HB011800 HB131000 HB201630 HB272000 HB351100 TC101200\r\n");
  // Listed twice on TCM and once on its HD copy: one showing, 02:30 UTC is 22:30 the day before.
  Change(expected, "THE THIRD MAN\r\n 13092200 13172230\r\n",
         "THE THIRD MAN\r\n 13092200 13172230 TC072230\r\n");
  // 8 and code page 437's one-half sign (0xAB), matched by the listing's UTF-8 title.
  Change(expected, "8\xab\r\n 13242230 13362300\r\n", "8\xab\r\n 13242230 13362300 13112000\r\n");
  expected += "THE TWILIGHT ZONE\r\n 11092300 11101000\r\n";
  // Picked by --title through the loose key ("&" as "and"), stored as the --title is written.
  expected += "ABBOTT AND COSTELLO MEET FRANKENSTEIN\r\n 11101400\r\n";
  EXPECT_EQ(h.ReadFile("CURRFIL"), expected);
  EXPECT_EQ(h.ReadFile("LIBFIL"), SampleBytes("LIBFIL"));
}

// The same with the sample WANTED: Abbott and Costello through its rule, the Twilight Zone on
// weekday evenings only, Psycho only where it is not shown again, three Columbos, and the Law &
// Order series on WPIX, each under its own title.
TEST(ImportSample, TheSampleListingWithTheSampleWanted) {
  Harness h;
  for (const char* name : {"CURRFIL", "MONTH", "LIBFIL", "CHANNELS", "listing.xml", "WANTED"}) {
    h.WriteFile(name, SampleBytes(name));
  }
  const CommandRun run = ImportSampleListing({});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "KDL import-xmltv: note: CURRFIL uses 11 channels; the schedule's channel summary "
            "shows the first 10\n");
  // Left out by a rule: Psycho on the 5th (shown before), Columbo on the 8th and 9th, the
  // Twilight Zone on Saturday morning, and Law & Order on WNET.
  EXPECT_EQ(run.out,
            "Programmes read:                 25\n"
            "Programmes matched:              24\n"
            "Showings added:                  15\n"
            "Already present:                  0\n"
            "Duplicates in the listing:        2\n"
            "Left out by date:                 1\n"
            "Left out by channel:              1\n"
            "Left out by a bad time:           0\n"
            "Left out by a rule:               5\n"
            "Records to write:                10 (5 changed, 5 new)\n"
            "Date 01 is 2026-10-01, a THURSDAY: choose THU on the schedule's setup screen.\n"
            "CURRFIL written.\n");

  std::string expected = SampleBytes("CURRFIL");
  Change(expected, " 5311330 5311400 5311430\r\n",
         " 5311330 5311400 5311430 11052300 11062300 11072300 11082300\r\n");
  Change(expected, "CASABLANCA\r\n 17041405 17142005 HB220000 HB372100\r\n",
         "CASABLANCA\r\n 17041405 17142005 HB220000 HB372100 TC062000\r\n");
  Change(expected, " HB011800 HB131000 HB201630 HB272000 HB351100\r\n",
         " HB011800 HB131000 HB201630 HB272000 HB351100 TC101200\r\n");
  Change(expected, "THE THIRD MAN\r\n 13092200 13172230\r\n",
         "THE THIRD MAN\r\n 13092200 13172230 TC072230\r\n");
  Change(expected, "8\xab\r\n 13242230 13362300\r\n", "8\xab\r\n 13242230 13362300 13112000\r\n");
  expected +=
      "THE TWILIGHT ZONE\r\n 11092300\r\n"
      "LAW & ORDER\r\n 11092200\r\n"
      "ABBOTT AND COSTELLO MEET FRANKENSTEIN\r\n 11101400\r\n"
      "LAW & ORDER: SPECIAL VICTIMS UNIT\r\n 11102100\r\n"
      "COLUMBO\r\n 11051300 11061300 11071300\r\n";
  EXPECT_EQ(h.ReadFile("CURRFIL"), expected);

  // Again: nothing new, and the three Columbos keep the other two out.
  const CommandRun again = ImportSampleListing({});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("Showings added:                   0\n"), std::string::npos);
  EXPECT_NE(again.out.find("Left out by a rule:               5\n"), std::string::npos);
  EXPECT_EQ(h.ReadFile("CURRFIL"), expected);
}

}  // namespace
}  // namespace kdl::test
