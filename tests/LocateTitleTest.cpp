// Locate title: the matching rule, the search passes through the active file into WFL, the
// record shown, continuing, keeping the record, the counter and the capacity stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/LocateTitle.h"
#include "platform/files/Disk.h"
#include "records/SearchMatch.h"

namespace kdl::test {
namespace {

struct MatchCase {
  const char* term;  // as SearchTerm holds it: already upper-cased
  const char* title;
  const char* data;
  bool match;
};

TEST(SearchMatch, TitleAsStoredOrUpperCasedDataLine) {
  const std::vector<MatchCase> cases = {
      {"STAR", "STAR TREK", "", true},
      {"TREK", "STAR TREK", " 5120800", true},
      {"STAR TREK", "STAR TREK", "", true},
      {"STAR TREKS", "STAR TREK", "", false},               // longer than the title
      {"WARS", "STAR TREK", " 5120800", false},             // nowhere
      {"CAPTAIN", "STAR TREK", "with Captain Kirk", true},  // only in the data line, any case
      {"KIRK", "STAR TREK", "KiRk", true},
      {"5120800", "STAR TREK", " 5120800 AB121930", true},  // a showtime
      {"TREK", "Star Trek", "", false},       // a lower-case title does not match there
      {"STAR", "Star STAR", "", true},        // ... but its capitals still do
      {"TREK", "Star Trek", "a trek", true},  // ... and its data line can
      {"TAR", "Star Trek", "", false},
      {" ", "STAR TREK", "", true},  // a blank in the title
      {" ", "STARTREK", "", false},
      {" ", "STARTREK", "x y", true},     // a blank in the data line
      {"  ", "STAR TREK", "", false},     // two blanks are a run of two
      {" STAR", "STAR TREK", "", false},  // leading blanks are part of the term
      {"TREK ", "STAR TREK", "", false},
      {"TREK ", "STAR TREK ", "", true},
      {"RT", "STAR", "TIME", false},  // no match across title and data line
      {"\x81",
       "\x81"
       "BER",
       "", true},                    // bytes above 127 compared as they are
      {"\x9A", "X", "\x81", false},  // and never case-folded
      {"", "ANY", "", true},         // an empty term matches every record
      {"A", "", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchMatch(c.term, c.title, c.data), c.match)
        << "term '" << c.term << "' title '" << c.title << "' data '" << c.data << "'";
  }
}

using Recs = std::vector<std::pair<std::string, std::string>>;

// Locate title run on a prepared active file with the keys given.
struct LocateRun : Harness {
  std::optional<int> status;

  LocateRun(const std::string& file, const Recs& records, const std::vector<std::string>& keys,
            bool writeFile = true, bool run = true) {
    program.activeFile = file == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    program.currentMenu = Menu::Edit;
    program.currentItem = 1;
    if (writeFile) WriteFile(file, Records(records));
    for (const auto& k : keys) Press(k);
    if (run) status = Run(LocateTitle);
  }
  // WFL as it stands once its channel is closed (a held LocatedRecord keeps it open).
  std::string WorkFile() {
    disk.CloseAll();
    return ReadFile("WFL");
  }
};

// A search term typed and ended with Return, then the answers to the prompts.
std::vector<std::string> Search(std::string_view term, std::vector<std::string> answers = {}) {
  std::vector<std::string> keys;
  for (char c : term) keys.push_back(std::string(1, c));
  keys.push_back(key::Return);
  keys.insert(keys.end(), answers.begin(), answers.end());
  return keys;
}

const Recs Three = {{"ALPHA", " 5120800"}, {"STAR TREK", " 5120900 ab121930"}, {"OMEGA", ""}};

TEST(LocateTitle, ShowsTheFirstMatchAndWaitsForEscOrReturn) {
  LocateRun h("CURRFIL", Three, Search("trek"));
  EXPECT_EQ(h.status, ScriptEnded);  // waiting at the prompt of the shown record
  EXPECT_EQ(h.screen.RowText(2).substr(49, 22), "OPERATION:  SEARCHING ");
  EXPECT_EQ(h.Text(8), "  Enter TITLE or other SEARCH TERM or 'RETURN' if done: trek");
  EXPECT_EQ(h.Text(11), "STAR TREK");
  EXPECT_EQ(h.Text(12), "   5120900 ab121930");  // the data line as stored, from column 3
  EXPECT_EQ(h.Text(13), "");
  EXPECT_EQ(h.Text(17), "  Press 'ESC' for EDIT menu or 'RETURN' to continue searching:");
  EXPECT_EQ(h.Text(20), "");
  EXPECT_EQ(h.Text(25), "");  // the counter is erased when the pass ends
  EXPECT_EQ(h.At(11, 1), (Cell{'S', 7, 1}));
  EXPECT_EQ(h.At(12, 4), (Cell{'5', 3, 1}));  // the data line in SchemeCyan
  EXPECT_EQ(h.At(17, 3), (Cell{'P', 7, 1}));
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_FALSE(h.program.titleLocated);
}

TEST(LocateTitle, DataLineIsShownInFourPieces) {
  std::string data;
  for (int i = 0; i < 254; ++i) data.push_back(static_cast<char>('a' + i % 26));
  LocateRun h("LIBFIL", {{"T", data}}, Search("T"));
  EXPECT_EQ(h.Text(12), "  " + data.substr(0, 73));
  EXPECT_EQ(h.Text(13), data.substr(73, 79));
  EXPECT_EQ(h.Text(14), data.substr(152, 79));
  EXPECT_EQ(h.Text(15), data.substr(231, 23));

  LocateRun mono("LIBFIL", {{"T", "x"}}, Search("T"), true, false);
  mono.program.scheme = MonochromeScheme;
  mono.Run(LocateTitle);
  EXPECT_EQ(mono.At(12, 3), (Cell{'x', 7, 0}));
}

TEST(LocateTitle, EscKeepsTheRecordWithItsFilesOpen) {
  LocateRun h("CURRFIL", Three, Search("trek", {key::Esc}));
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_TRUE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentItem, 2);
  EXPECT_EQ(h.program.locatedTitle, "STAR TREK");
  EXPECT_EQ(h.program.locatedData, " 5120900 ab121930");
  EXPECT_TRUE(h.disk.IsOpen(1));
  EXPECT_TRUE(h.disk.IsOpen(2));
  // The active file goes on after the found record; WFL holds the records before it.
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"OMEGA", ""}));
  EXPECT_EQ(h.WorkFile(), Records({{"ALPHA", " 5120800"}}));
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records(Three));
}

struct FindCase {
  const char* name;
  Recs records;
  const char* term;
  std::string shownTitle;  // empty: nothing found
};

TEST(LocateTitle, FindsByTheMatchingRule) {
  const FindCase cases[] = {
      {"a match only in the data line",
       {{"ALPHA", "x"}, {"BETA", "the Kirk show"}},
       "kirk",
       "BETA"},
      {"a lower-case term finds a capital title",
       {{"ALPHA", ""}, {"STAR TREK", ""}},
       "star t",
       "STAR TREK"},
      {"a title in lower case does not match there",
       {{"Star Trek", ""}, {"STAR TREK", ""}},
       "trek",
       "STAR TREK"},
      {"but its data line can", {{"Star Trek", "a trek"}}, "trek", "Star Trek"},
      {"a term of one blank finds the first title with a blank",
       {{"ALPHA", ""}, {"STAR TREK", ""}, {"OMEGA X", ""}},
       " ",
       "STAR TREK"},
      {"a term with a trailing blank is searched with it",
       {{"TREK", ""}, {"TREK TWO", ""}},
       "trek ",
       "TREK TWO"},
      {"no match", {{"ALPHA", " 5120800"}}, "zeta", ""},
      {"an empty file", {}, "a", ""},
  };
  for (const auto& c : cases) {
    LocateRun h("LIBFIL", c.records, Search(c.term, {key::Esc, " "}));
    if (c.shownTitle.empty()) {
      EXPECT_FALSE(h.program.titleLocated) << c.name;
      EXPECT_EQ(h.Text(20), "              Title not found.  Press any key to return to menu.")
          << c.name;
    } else {
      EXPECT_TRUE(h.program.titleLocated) << c.name;
      EXPECT_EQ(h.program.locatedTitle, c.shownTitle) << c.name;
    }
  }
}

TEST(LocateTitle, NothingFoundClosesEverythingAndHoldsNothing) {
  LocateRun h("CURRFIL", Three, Search("zeta", {" "}));
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentItem, 1);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_FALSE(h.disk.IsOpen(2));
  EXPECT_EQ(h.At(20, 15), (Cell{'T', 15, 1}));
  EXPECT_EQ(h.Text(25), "");
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_EQ(h.ReadFile("WFL"), Records(Three));  // every record was passed to WFL
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records(Three));

  LocateRun empty("CURRFIL", {}, Search("a", {" "}));
  EXPECT_EQ(empty.Text(20), "              Title not found.  Press any key to return to menu.");
  EXPECT_EQ(empty.Text(25), "");
  EXPECT_EQ(empty.ReadFile("WFL"), "");
}

TEST(LocateTitle, EmptyEntryReturnsAtOnce) {
  LocateRun h("CURRFIL", Three, {key::Return});
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentItem, 1);
  EXPECT_FALSE(h.FileExists("WFL"));  // no search was started
  EXPECT_EQ(h.beeps(), 0);
}

TEST(LocateTitle, ContinuingPassesTheShownRecordToWfl) {
  const Recs records = {{"TREK ONE", "1"}, {"ALPHA", "2"}, {"TREK TWO", "3"}, {"OMEGA", "4"}};
  // Return at the first match, Esc at the second.
  LocateRun h("LIBFIL", records, Search("trek", {key::Return, key::Esc}));
  EXPECT_TRUE(h.program.titleLocated);
  EXPECT_EQ(h.program.locatedTitle, "TREK TWO");
  EXPECT_EQ(h.Text(11), "TREK TWO");
  EXPECT_EQ(h.Text(17), "  Press 'ESC' for EDIT menu or 'RETURN' to continue searching:");
  EXPECT_EQ(h.beeps(), 2);
  EXPECT_EQ(h.WorkFile(), Records({{"TREK ONE", "1"}, {"ALPHA", "2"}}));

  // Continuing past the last match: not found, nothing held, WFL holds the whole file.
  LocateRun past("LIBFIL", records, Search("trek", {key::Return, key::Return, " "}));
  EXPECT_EQ(past.status, std::nullopt);
  EXPECT_FALSE(past.program.titleLocated);
  EXPECT_EQ(past.program.currentItem, 1);
  EXPECT_EQ(past.Text(20), "              Title not found.  Press any key to return to menu.");
  EXPECT_EQ(past.Text(17), "");  // the prompt was blanked on Return
  EXPECT_EQ(past.ReadFile("WFL"), Records(records));
  EXPECT_EQ(past.beeps(), 3);

  // Other keys than Esc and Return are ignored at the prompt.
  LocateRun other("LIBFIL", records, Search("trek", {"x", key::Down, key::Esc}));
  EXPECT_EQ(other.program.locatedTitle, "TREK ONE");
  EXPECT_EQ(other.beeps(), 1);
}

TEST(LocateTitle, LongLinesAreHeldAndPassedCut) {
  const std::string title(80, 'T');
  const std::string data(255, 'd');
  const Recs records = {{"OTHER", data}, {title, data}, {"LAST", ""}};
  LocateRun kept("LIBFIL", records, Search("ttt", {key::Esc}));
  EXPECT_EQ(kept.program.locatedTitle, std::string(72, 'T'));
  EXPECT_EQ(kept.program.locatedData, std::string(254, 'd'));

  LocateRun passed("LIBFIL", records, Search("ttt", {key::Return, " "}));
  // Both the record that did not match and the shown one go to WFL whole: the cut is only for
  // the screen.
  EXPECT_EQ(passed.ReadFile("WFL"), Records(records));
}

Recs Numbered(int count, int match) {
  Recs records;
  for (int i = 1; i <= count; ++i) {
    records.push_back({i == match ? "THE MATCH" : "TITLE " + std::to_string(i), " 5120800"});
  }
  return records;
}

TEST(LocateTitle, MoreThan200CurrfilRecordsStopTheProgramAfterAPass) {
  // The only match at record 150 of 201 is shown without error.
  LocateRun shown("CURRFIL", Numbered(201, 150), Search("match"));
  EXPECT_EQ(shown.status, ScriptEnded);
  EXPECT_EQ(shown.Text(11), "THE MATCH");

  // Going on reads past 200 records: the capacity stop, with nothing written to CURRFIL.
  LocateRun stopped("CURRFIL", Numbered(201, 150), Search("match", {key::Return}));
  EXPECT_EQ(stopped.status, ExitCapacity);
  EXPECT_EQ(stopped.Text(15), "                 Your CURRFIL exceeds capacity ( 200 titles).");
  EXPECT_EQ(stopped.ReadFile("CURRFIL"), Records(Numbered(201, 150)));

  // A match at record 201 stops the program too: the test follows every pass.
  LocateRun last("CURRFIL", Numbered(201, 201), Search("match"));
  EXPECT_EQ(last.status, ExitCapacity);

  // 200 records are accepted; LIBFIL has no such limit.
  LocateRun full("CURRFIL", Numbered(200, 0), Search("match", {" "}));
  EXPECT_EQ(full.status, std::nullopt);
  EXPECT_EQ(full.Text(20), "              Title not found.  Press any key to return to menu.");
  LocateRun library("LIBFIL", Numbered(201, 0), Search("match", {" "}));
  EXPECT_EQ(library.status, std::nullopt);
}

TEST(LocateTitle, CounterCountsAcrossContinuedSearches) {
  LocateRun h("LIBFIL", {{"A", "1"}, {"TREK", "2"}, {"C", "3"}}, {}, true, false);
  RowHistory history(h, 25);
  h.Type("trek").Press(key::Return).Press(key::Return).Press(" ");
  h.status = h.Run(LocateTitle);
  EXPECT_EQ(h.status, std::nullopt);
  const std::string label = std::string(34, ' ') + "Record";
  const std::vector<std::string> expected = {"", label, label + "  1", label + "  2",
                                             "", label, label + "  3", ""};
  EXPECT_EQ(history.states, expected);
  EXPECT_EQ(h.At(25, 35), (Cell{' ', 7, 1}));
}

TEST(LocateTitle, CounterLabelIsShownAgainAfterARetriedRead) {
  LocateRun h("LIBFIL", {{"A", "1"}, {"B", "2"}, {"C", "3"}}, {}, true, false);
  h.files.FailReadAt("LIBFIL", 6);  // the first byte of the second record
  h.Type("zeta").Press(key::Return).Press(key::Return).Press(" ");
  h.console.onWait = [&](int taken) {
    if (taken == 5) h.files.Release();  // at the prompt: the disk is mended
  };
  RowHistory history(h, 25);
  h.status = h.Run(LocateTitle);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.Text(20), "              Title not found.  Press any key to return to menu.");
  const std::string label = std::string(34, ' ') + "Record";
  const auto saw = [&](const std::string& row) {
    return std::find(history.states.begin(), history.states.end(), row) != history.states.end();
  };
  EXPECT_TRUE(
      saw("Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"));
  EXPECT_TRUE(saw(label + "  2"));
  EXPECT_TRUE(saw(label + "  3"));
  EXPECT_FALSE(saw(std::string(41, ' ') + " 2"));  // never a count without its label
  EXPECT_EQ(h.ReadFile("WFL"), Records({{"A", "1"}, {"B", "2"}, {"C", "3"}}));
}

TEST(LocateTitle, UnreadableRecordBringsThePromptBackUntilEsc) {
  // The third record has no data line: its read fails on every try.
  LocateRun h("LIBFIL", {}, {}, false, false);
  h.WriteFile("LIBFIL", Records({{"A", "1"}, {"B", "2"}}) + "C\r\n");
  h.Type("zeta").Press(key::Return).Press(key::Return).Press(key::Esc);
  std::vector<std::string> prompts;
  h.console.onWait = [&](int taken) {
    if (taken >= 5) prompts.push_back(h.Text(25));
  };
  h.status = h.Run(LocateTitle);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_TRUE(h.returnedToMenu);
  ASSERT_EQ(prompts.size(), 2u);  // the prompt came back after the retry
  for (const auto& row : prompts) {
    EXPECT_EQ(row,
              "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");
  }
  EXPECT_EQ(h.beeps(), 2);
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_EQ(h.program.currentItem, 1);
}

TEST(LocateTitle, MissingFileIsReportedAndCanBeRetried) {
  LocateRun h("CURRFIL", {}, {}, false, false);
  h.Type("a").Press(key::Return).Press(key::Return).Press(key::Esc);
  h.console.onWait = [&](int taken) {
    if (taken == 2) {  // at the prompt, before Return: the file is put in place
      EXPECT_EQ(h.Text(25),
                "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");
      EXPECT_EQ(h.At(25, 1).fg, 30);
      h.WriteFile("CURRFIL", Records({{"A TITLE", ""}}));
    }
  };
  h.status = h.Run(LocateTitle);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_TRUE(h.program.titleLocated);
  EXPECT_EQ(h.program.locatedTitle, "A TITLE");
  EXPECT_EQ(h.WorkFile(), "");

  LocateRun gaveUp("CURRFIL", {}, Search("a", {key::Esc}), false);
  EXPECT_TRUE(gaveUp.returnedToMenu);
  EXPECT_EQ(gaveUp.beeps(), 1);
  EXPECT_EQ(gaveUp.program.currentItem, 1);
  EXPECT_FALSE(gaveUp.program.titleLocated);
}

// A record kept with Esc leaves its files open; a new search from the menu starts over and
// finds a record before the kept one.
TEST(LocateTitle, ASecondSearchAfterAKeptRecordFindsItsRecord) {
  Harness h;
  h.WriteFile("CURRFIL", Records(Three));
  h.PassOpening();
  h.Press(key::Return);                                  // Use CURRENT TITLES file
  h.Press(key::Return).Type("trek").Press(key::Return);  // Locate title
  h.Press(key::Esc);                                     // keep STAR TREK
  h.Press(key::Up).Press(key::Return);                   // Locate title again
  h.Type("alpha").Press(key::Return);
  h.Press(key::Esc);  // keep ALPHA
  RowHistory row25(h, 25);
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  EXPECT_FALSE(
      row25.Saw("Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"));
  EXPECT_EQ(h.beeps(), 2);  // one for each match shown, none for a disk prompt
  EXPECT_TRUE(h.program.titleLocated);
  EXPECT_EQ(h.program.locatedTitle, "ALPHA");
  EXPECT_EQ(h.program.locatedData, " 5120800");
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"STAR TREK", " 5120900 ab121930"}));
  h.disk.CloseAll();
  EXPECT_EQ(h.ReadFile("WFL"), "");  // nothing was before ALPHA
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records(Three));
}

}  // namespace
}  // namespace kdl::test
