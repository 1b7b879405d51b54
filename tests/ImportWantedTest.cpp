// KDL import-xmltv with a WANTED file, run through the command line in a fresh directory: days
// and windows in the local zone, first= with showings already there, new, prefixes, titles that
// LIBFIL lacks, several rules for a title, the capacity message, --list-rules and bad lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "cli/WantedTitles.h"
#include "harness/CommandRun.h"
#include "harness/Harness.h"

namespace kdl::test {
namespace {

std::string Listing(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + body + "</tv>\n";
}

std::string Programme(const std::string& start, const std::string& channel,
                      const std::string& title, bool shownBefore = false) {
  return "<programme start=\"" + start + "\" channel=\"" + channel + "\"><title>" + title +
         "</title>" + (shownBefore ? "<previously-shown/>" : "") + "</programme>\n";
}

// A line of the report's counts.
std::string ReportLine(const std::string& label, long n) {
  const std::string number = std::to_string(n);
  return label + ":" + std::string(26 - label.size() + 8 - number.size(), ' ') + number + "\n";
}

// The report's lines of counts, in their order.
std::string Counts(long read, long matched, long added, long present, long again, long byRule) {
  const auto line = ReportLine;
  return line("Programmes read", read) + line("Programmes matched", matched) +
         line("Showings added", added) + line("Already present", present) +
         line("Duplicates in the listing", again) + line("Left out by date", 0) +
         line("Left out by channel", 0) + line("Left out by a bad time", 0) +
         line("Left out by a rule", byRule);
}

const std::string DecemberLine =
    "Date 01 is 2026-12-01, a TUESDAY: choose TUE on the schedule's setup screen.\n";

// TZ as it was before the test, put back after it (--tz changes it for the run).
class ImportWantedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
  }
  void TearDown() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // `KDL import-xmltv --tz=UTC --month=2026-12 ARGS...`
  static CommandRun December(std::vector<std::string> args) {
    args.insert(args.begin(), {"import-xmltv", "--tz=UTC", "--month=2026-12"});
    return RunKdl(args);
  }

  Harness h;

 private:
  std::optional<std::string> savedTz_;
};

TEST_F(ImportWantedTest, DaysAndWindowsInTheLocalZoneAcrossTheChangeOfTheClocks) {
  // Berlin leaves summer time (UTC+2) at 01:00 UTC on Sunday 25 October 2026 (UTC+1 after).
  h.WriteFile("LIBFIL", "TATORT\r\n.\r\nNACHT\r\n.\r\nLATE\r\n.\r\n");
  h.WriteFile("WANTED",
              "Tatort days=SAT,SUN from=20:00 to=21:00\n"
              "Nacht days=SAT\n"
              "Late days=SAT from=23:00 to=03:00\n");
  h.WriteFile("listing.xml",
              Listing(Programme("20261023181500 +0000", "1", "Tatort") +  // Fri 20:15: no
                      Programme("20261024181500 +0000", "1", "Tatort") +  // Sat 20:15 summer
                      Programme("20261025191500 +0000", "1", "Tatort") +  // Sun 20:15 winter
                      Programme("20261025181500 +0000", "1", "Tatort") +  // Sun 19:15: no
                      Programme("20261026191500 +0000", "1", "Tatort") +  // Mon 20:15: no
                      // 22:30 UTC on Friday is 00:30 on Saturday in Berlin, and the other way.
                      Programme("20261023223000 +0000", "1", "Nacht") +
                      Programme("20261024223000 +0000", "1", "Nacht") +
                      // Saturday night: 23:30, then 02:30 twice (the hour is repeated), 03:30.
                      Programme("20261024213000 +0000", "1", "Late") +
                      Programme("20261025003000 +0000", "1", "Late") +
                      Programme("20261025013000 +0000", "1", "Late") +
                      Programme("20261025023000 +0000", "1", "Late") +
                      // Sunday night is not Saturday's, after midnight neither.
                      Programme("20261025223000 +0000", "1", "Late") +
                      Programme("20261026003000 +0000", "1", "Late")));
  const CommandRun run =
      RunKdl({"import-xmltv", "--tz=Europe/Berlin", "--month=2026-10", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Counts(13, 13, 5, 1, 0, 7) +
                         "Records to write:                 3 (0 changed, 3 new)\n"
                         "Date 01 is 2026-10-01, a THURSDAY: choose THU on the schedule's setup "
                         "screen.\n"
                         "CURRFIL written.\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "TATORT\r\n 1242015 1252015\r\n"
            "NACHT\r\n 1240030\r\n"
            "LATE\r\n 1242330 1250230\r\n");
}

TEST_F(ImportWantedTest, FirstCountsTheShowingsCurrfilHoldsAndRemovesNone) {
  h.WriteFile("LIBFIL", "NEWS\r\n.\r\n");
  // Channel 7's showing is not one the rule fits, so it does not count toward its three.
  h.WriteFile("CURRFIL", "NEWS\r\n 5101900 7111900\r\n");
  h.WriteFile("MONTH", "2026-12\n");  // the month of CURRFIL's showings
  h.WriteFile("WANTED", "News channel=5 first=3\n");
  h.WriteFile(
      "listing.xml",
      Listing(Programme("20261212190000", "5", "News") + Programme("20261209190000", "5", "News") +
              Programme("20261209190000", "5hd", "News") +  // the HD copy
              Programme("20261210190000", "5", "News") +    // in CURRFIL already
              Programme("20261211190000", "5", "News") + Programme("20261208190000", "7", "News")));
  // The earliest two that CURRFIL lacks: the 9th (with its copy) and the 11th.
  CommandRun run = December({"--map=5hd=5", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Counts(6, 6, 2, 1, 1, 2) +
                         "Records to write:                 1 (1 changed, 0 new)\n" + DecemberLine +
                         "CURRFIL written.\n");
  const std::string after = "NEWS\r\n 5101900 7111900 5091900 5111900\r\n";
  EXPECT_EQ(h.ReadFile("CURRFIL"), after);

  // Again: the rule has its three, and the ones it took are present.
  run = December({"--map=5hd=5", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Counts(6, 6, 0, 3, 1, 2) +
                         "Records to write:                 0 (0 changed, 0 new)\n" + DecemberLine +
                         "Nothing to write: CURRFIL is as it was.\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), after);

  // A smaller first= takes nothing new and removes nothing.
  h.WriteFile("WANTED", "News channel=5 first=1\n");
  run = December({"--map=5hd=5", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), after);
}

TEST_F(ImportWantedTest, NewAndSeveralRulesForOneTitle) {
  h.WriteFile("LIBFIL", "PSYCHO\r\n.\r\nTHE TWILIGHT ZONE\r\n.\r\n");
  h.WriteFile("WANTED",
              "Psycho new\n"
              "Psycho channel=HB\n"
              "\"The Twilight Zone\" days=MON-FRI from=23:00\n"
              "\"The Twilight Zone\" days=SAT,SUN first=1\n");
  h.WriteFile("listing.xml",
              Listing(Programme("20261201200000", "5", "Psycho", true) +         // neither rule
                      Programme("20261202200000", "5", "Psycho") +               // new
                      Programme("20261203200000", "HB", "Psycho", true) +        // on HB
                      Programme("20261204230000", "11", "The Twilight Zone") +   // Friday 23:00
                      Programme("20261204220000", "11", "The Twilight Zone") +   // too early
                      Programme("20261206100000", "11", "The Twilight Zone") +   // Sunday
                      Programme("20261205100000", "11", "The Twilight Zone") +   // Saturday
                      Programme("20261212230000", "11", "The Twilight Zone")));  // Saturday
  const CommandRun run = December({"listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Counts(8, 8, 4, 0, 0, 4) +
                         "Records to write:                 2 (0 changed, 2 new)\n" + DecemberLine +
                         "CURRFIL written.\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "PSYCHO\r\n 5022000 HB032000\r\n"
            "THE TWILIGHT ZONE\r\n 11042300 11051000\r\n");
}

TEST_F(ImportWantedTest, APrefixRuleStoresEachSpinOffApart) {
  h.WriteFile("LIBFIL", "LAW & ORDER: UK\r\n.\r\n");
  h.WriteFile("WANTED", "\"Law & Order*\" channel=5   # every series of them, on channel 5\n");
  h.WriteFile("listing.xml",
              Listing(Programme("20261201200000", "5", "Law &amp; Order") +
                      Programme("20261202200000", "5", "Law &amp; Order: Special Victims Unit") +
                      Programme("20261203200000", "5", "Law and Order: Special Victims Unit") +
                      Programme("20261204200000", "5", "Law &amp; Order: Criminal Intent") +
                      Programme("20261204210000", "7", "Law &amp; Order: Criminal Intent") +
                      // The library's title is one of the prefix's too: only channel 5.
                      Programme("20261205200000", "7", "Law &amp; Order: UK") +
                      Programme("20261206200000", "5", "Law &amp; Order: UK") +
                      Programme("20261207200000", "5", "Lawless")));
  const CommandRun run = December({"listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Counts(8, 7, 5, 0, 0, 2) +
                         "Records to write:                 4 (0 changed, 4 new)\n" + DecemberLine +
                         "CURRFIL written.\n");
  // One title for each key: the second spelling of the SVU joins the first.
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "LAW & ORDER\r\n 5012000\r\n"
            "LAW & ORDER: SPECIAL VICTIMS UNIT\r\n 5022000 5032000\r\n"
            "LAW & ORDER: CRIMINAL INTENT\r\n 5042000\r\n"
            "LAW & ORDER: UK\r\n 5062000\r\n");
}

TEST_F(ImportWantedTest, ARuleForATitleThatLibfilLacks) {
  h.WriteFile("LIBFIL", "CASABLANCA\r\n.\r\n");
  // Two spellings of one title: one title, stored as the first rule writes it.
  h.WriteFile("WANTED",
              "\"Abbott and Costello Meet Frankenstein\" channel=5\n"
              "\"Abbott & Costello Meet Frankenstein\" days=SUN\n");
  h.WriteFile("listing.xml",
              Listing(Programme("20261201140000", "5", "Abbott &amp; Costello Meet Frankenstein") +
                      Programme("20261202140000", "7", "Abbott &amp; Costello Meet Frankenstein") +
                      Programme("20261206140000", "7", "ABBOTT AND COSTELLO MEET FRANKENSTEIN") +
                      Programme("20261203140000", "7", "Casablanca")));
  const CommandRun run = December({"listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Counts(4, 4, 3, 0, 0, 1) +
                         "Records to write:                 2 (0 changed, 2 new)\n" + DecemberLine +
                         "CURRFIL written.\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"),
            "ABBOTT AND COSTELLO MEET FRANKENSTEIN\r\n 5011400 7061400\r\n"
            "CASABLANCA\r\n 7031400\r\n");

  // Without LIBFIL titles, the rules' own titles are still imported.
  h.WriteFile("LIBFIL", "");
  h.WriteFile("CURRFIL", "");
  h.WriteFile("WANTED", "Casablanca\n");
  const CommandRun alone = December({"listing.xml"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.err, "");
  EXPECT_EQ(h.ReadFile("CURRFIL"), "CASABLANCA\r\n 7031400\r\n");
}

TEST_F(ImportWantedTest, PrefixesThatTakeEndlessTitlesStopTheImport) {
  h.WriteFile("LIBFIL", "");
  h.WriteFile("WANTED", "\"Episode*\" channel=5\n");
  std::string body;
  for (size_t i = 0; i <= cli::MostPrefixTitles; ++i) {
    body += Programme("20261201200000", "7", "Episode " + std::to_string(i));
  }
  h.WriteFile("listing.xml", Listing(body));
  CommandRun run = December({"listing.xml"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err,
            "KDL import-xmltv: the prefixes of WANTED take more than 10000 titles of the listing, "
            "where CURRFIL holds 200 records; nothing was written (a longer prefix takes fewer)\n");
  EXPECT_FALSE(h.FileExists("CURRFIL"));
  // As many as that are read (and left out here by the rule's channel).
  h.WriteFile("listing.xml", Listing(body.substr(body.find("\n") + 1)));
  run = December({"listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(ReportLine("Left out by a rule", 10000)), std::string::npos) << run.out;
}

TEST_F(ImportWantedTest, TheCapacityMessageNamesTheTitlesWithTheMostShowings) {
  std::string current;
  for (int i = 1; i <= 190; ++i) current += "T" + std::to_string(i) + "\r\n 5010100\r\n";
  h.WriteFile("CURRFIL", current);
  h.WriteFile("LIBFIL", "SOAP\r\n.\r\nNEWS\r\n.\r\n");
  std::string body;
  for (int day = 1; day <= 23; ++day) {  // 230 showings of SOAP: 12 records
    for (int hour = 8; hour < 18; ++hour) {
      char start[16];
      std::snprintf(start, sizeof start, "202612%02d%02d0000", day, hour);
      body += Programme(start, "5", "Soap");
    }
  }
  for (int day = 1; day <= 25; ++day) {  // 25 of NEWS: 2 records
    char start[16];
    std::snprintf(start, sizeof start, "202612%02d190000", day);
    body += Programme(start, "7", "News");
  }
  h.WriteFile("listing.xml", Listing(body));
  CommandRun run = December({"listing.xml"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err,
            "KDL import-xmltv: CURRFIL would hold 204 records (190 and 14 new ones), more than the "
            "200 it may hold; nothing was written\n"
            "KDL import-xmltv: the titles with the most showings are \"SOAP\" (230), \"NEWS\" "
            "(25), \"T1\" (1), \"T10\" (1) and \"T100\" (1); first=N in WANTED keeps a title to "
            "its earliest N showings: the line \"SOAP\" first=20 keeps it to one record\n");
  EXPECT_EQ(h.ReadFile("CURRFIL"), current);

  // As the message says: SOAP's first 20 (1 to 2 December) in one record.
  h.WriteFile("WANTED", "\"SOAP\" first=20\n");
  run = December({"listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(ReportLine("Left out by a rule", 210)), std::string::npos) << run.out;
  std::string soap = "SOAP\r\n";
  for (int day = 1; day <= 2; ++day) {
    for (int hour = 8; hour < 18; ++hour) {
      char token[12];
      std::snprintf(token, sizeof token, " 5%02d%02d00", day, hour);
      soap += token;
    }
  }
  const std::string written = h.ReadFile("CURRFIL");
  EXPECT_EQ(written.substr(0, current.size()), current);
  EXPECT_EQ(written.substr(current.size(), soap.size() + 2), soap + "\r\n");
}

TEST_F(ImportWantedTest, ListRulesShowsTheRulesAsReadAndWritesNothing) {
  h.WriteFile("LIBFIL", "CASABLANCA\r\n.\r\nTHE TWILIGHT ZONE\r\n.\r\n");
  const std::string current = "CASABLANCA\r\n TC021400\r\n";
  h.WriteFile("CURRFIL", current);
  CommandRun run = December({"--list-rules"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "There is no WANTED file: every showing of the LIBFIL titles is taken.\n");

  h.WriteFile("WANTED",
              "# my wishes\n"
              "Casablanca channel=TC first=2\n"
              "\"Abbott and Costello Meet Frankenstein\"\n"
              "\"Law & Order*\" days=MON-FRI from=22:00 to=02:00 new\n");
  const std::string rules[] = {
      "WANTED:2: key \"casablanca\", stored as CASABLANCA",
      "    channels TC; any day; any time; first 2; shown before too\n",
      "WANTED:3: key \"abbott and costello meet frankenstein\", stored as ABBOTT AND COSTELLO "
      "MEET FRANKENSTEIN (a title of its own, not in LIBFIL)",
      "    any channel; any day; any time; every showing; shown before too\n",
      "WANTED:4: titles whose key starts with \"law and order\", each stored under its own title",
      "    any channel; days MON-FRI; from 22:00 to 02:00 (over midnight); every showing; new "
      "only\n",
  };
  const std::string end = "3 rules; every showing of a title that no rule names is taken.\n";
  run = December({"--list-rules"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, rules[0] + "\n" + rules[1] + rules[2] + "\n" + rules[3] + rules[4] + "\n" +
                         rules[5] + end);

  // With a listing: how many programmes each takes (Casablanca's first two counting the one
  // CURRFIL holds: the 1st and the 2nd; the 3rd is not taken).
  h.WriteFile("listing.xml",
              Listing(Programme("20261201140000", "tc.example", "Casablanca") +
                      Programme("20261202140000", "tc.example", "Casablanca") +
                      Programme("20261203140000", "tc.example", "Casablanca") +
                      Programme("20261201140000", "5", "Abbott &amp; Costello Meet Frankenstein") +
                      Programme("20261207230000", "5", "Law &amp; Order") +      // Monday night
                      Programme("20261208010000", "5", "Law &amp; Order: UK") +  // its small hours
                      Programme("20261205230000", "5", "Law &amp; Order") +      // Saturday
                      Programme("20261201230000", "5", "Law &amp; Order", true)));  // shown before
  run = December({"--list-rules", "--map=tc.example=TC", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, rules[0] + "; takes 2 programmes\n" + rules[1] + rules[2] +
                         "; takes 1 programme\n" + rules[3] + rules[4] + "; takes 2 programmes\n" +
                         rules[5] + end);
  EXPECT_EQ(h.ReadFile("CURRFIL"), current);
  EXPECT_FALSE(h.FileExists("KDL.LCK"));  // no lock taken
}

// --list-rules counts as the import does, on CURRFIL rolled on to the import's month first:
// November's showing on the 1st is gone by December, so it does not count toward first=2.
TEST_F(ImportWantedTest, ListRulesCountsOnCurrfilRolledOnAsTheImportDoes) {
  h.WriteFile("LIBFIL", "NEWS\r\n.\r\n");
  h.WriteFile("CURRFIL", "NEWS\r\n 5011900\r\n");
  h.WriteFile("MONTH", "2026-11\n");
  h.WriteFile("WANTED", "News channel=5 first=2\n");
  h.WriteFile("listing.xml", Listing(Programme("20261202190000", "5", "News") +
                                     Programme("20261203190000", "5", "News") +
                                     Programme("20261204190000", "5", "News")));
  CommandRun run = December({"--list-rules", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("; takes 2 programmes\n"), std::string::npos) << run.out;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEWS\r\n 5011900\r\n");
  EXPECT_EQ(h.ReadFile("MONTH"), "2026-11\n");

  run = December({"listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEWS\r\n 5021900 5031900\r\n");
}

TEST_F(ImportWantedTest, ABadLineStopsTheImportAndTheFileCanBeChosen) {
  h.WriteFile("LIBFIL", "NEWS\r\n.\r\n");
  h.WriteFile("CURRFIL", "NEWS\r\n 5101900\r\n");
  h.WriteFile("listing.xml", Listing(Programme("20261209190000", "5", "News") +
                                     Programme("20261209190000", "7", "News")));
  h.WriteFile("WANTED", "News first=2\n\"News\" chanel=5\n");
  CommandRun run = December({"listing.xml"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "KDL import-xmltv: WANTED:2: unknown option 'chanel=5'; the options are channel=, "
            "days=, from=, to=, first= and new, in lower case\n");
  run = December({"--list-rules"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEWS\r\n 5101900\r\n");

  // Another file instead of WANTED; /dev/null for none at all.
  h.WriteFile("weekdays.rules", "News channel=7\n");
  run = December({"--wanted-file=weekdays.rules", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEWS\r\n 5101900 7091900\r\n");
  run = December({"--wanted-file", "/dev/null", "listing.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Left out by a rule"), std::string::npos) << run.out;
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEWS\r\n 5101900 7091900 5091900\r\n");

  run = December({"--wanted-file=missing.rules", "listing.xml"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "KDL import-xmltv: cannot open missing.rules: No such file or directory\n");
  run = December({"--wanted-file=-", "-"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.find("KDL import-xmltv: standard input can be the listing or the WANTED file, "
                         "not both"),
            0u)
      << run.err;
}

}  // namespace
}  // namespace kdl::test
