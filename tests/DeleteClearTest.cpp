// Delete title (after Locate title) and Clear file: the file bytes left behind, the screens,
// the state the menu comes back to, and the same roads through the whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/ClearFile.h"
#include "maintenance/DeleteTitle.h"
#include "maintenance/LocateTitle.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

using Recs = std::vector<std::pair<std::string, std::string>>;

// A harness set up as if the file had been chosen and the EDIT menu stood on its first item, so
// that one operation can be run without the menus. Without `records` the file is not created at
// all, which is different from an empty list.
struct Maintenance : Harness {
  explicit Maintenance(const std::string& file, std::optional<Recs> records = std::nullopt) {
    // Any name but CURRFIL selects the library, so `file` has to be CURRFIL or LIBFIL for the
    // records written below to be the ones the operation works on.
    program.activeFile = file == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    program.currentMenu = Menu::Edit;
    program.currentItem = 1;
    if (records) WriteFile(file, Records(*records));
  }
  // Locate title with the term, going on past `skip` matches and keeping the next one.
  void Locate(std::string_view term, int skip = 0) {
    // The keys are queued before Run. With the term "same" and skip 1, the first Return starts the
    // search, the second goes on past the first SAME, and Esc keeps the second one.
    Type(term).Press(key::Return);
    for (int i = 0; i < skip; ++i) Press(key::Return);
    Press(key::Esc);
    // A failed ASSERT leaves only this function, not the test that called it, so the test goes on
    // and may report further failures that follow from this one.
    ASSERT_EQ(Run(LocateTitle), std::nullopt);
    ASSERT_TRUE(program.titleLocated);
  }
};

// Besides showings it has a record with empty data (BETA) and one whose data is no showing
// (DELTA), so the comparisons also prove that the neighbours of a deleted record are kept as they
// were.
const Recs Four = {{"ALPHA", " 5120800"}, {"BETA", ""}, {"GAMMA", " 6121930"}, {"DELTA", "x"}};

// `skip` is passed on to Locate, and `left` holds the records expected afterwards, in their old
// order.
struct DeleteCase {
  const char* name;
  Recs records;
  const char* term;
  int skip;
  Recs left;
};

TEST(DeleteTitle, RemovesTheLocatedRecordOnly) {
  const DeleteCase cases[] = {
      {"the first record", Four, "alpha", 0, {Four[1], Four[2], Four[3]}},
      {"a middle record", Four, "gamma", 0, {Four[0], Four[1], Four[3]}},
      {"the last record", Four, "delta", 0, {Four[0], Four[1], Four[2]}},
      {"the only record", {{"ONLY", " 5120800"}}, "only", 0, {}},
      {"the second of two with the same title",
       {{"SAME", "first"}, {"OTHER", ""}, {"SAME", "second"}},
       "same",
       1,
       {{"SAME", "first"}, {"OTHER", ""}}},
      {"the first of two with the same title",
       {{"SAME", "first"}, {"OTHER", ""}, {"SAME", "second"}},
       "same",
       0,
       {{"OTHER", ""}, {"SAME", "second"}}},
  };
  for (const auto& c : cases) {
    // Both files go through the same cases, each with a fresh harness, so no state is carried from
    // one deletion to the next.
    for (const std::string file : {"CURRFIL", "LIBFIL"}) {
      Maintenance h(file, c.records);
      h.Locate(c.term, c.skip);
      // Answers "Press any key to return to menu". Without it Run would give ScriptEnded and not
      // come back by itself.
      h.Press(" ");
      EXPECT_EQ(h.Run(DeleteTitle), std::nullopt) << c.name;
      EXPECT_EQ(h.ReadFile(file), Records(c.left)) << c.name << " " << file;
      // The work file stays behind with the same records as the rebuilt file; it is not removed or
      // emptied after the copy.
      EXPECT_EQ(h.ReadFile("WFL"), Records(c.left)) << c.name << " " << file;
      EXPECT_FALSE(h.program.titleLocated) << c.name;
      EXPECT_EQ(h.program.currentMenu, Menu::Edit) << c.name;
      EXPECT_EQ(h.program.currentItem, 1) << c.name;
      // Locate leaves its files open for Delete to go on with, so Delete has to close both numbers
      // before the menu returns.
      EXPECT_FALSE(h.disk.IsOpen(1)) << c.name;
      EXPECT_FALSE(h.disk.IsOpen(2)) << c.name;
    }
  }
  Maintenance only("CURRFIL", Recs{{"ONLY", ""}});
  only.Locate("only");
  only.Press(" ");
  only.Run(DeleteTitle);
  // Takes the size from the file system: deleting the only record leaves a file with no bytes, not
  // one with an end mark or an empty record.
  EXPECT_EQ(std::filesystem::file_size(only.dir + "/CURRFIL"), 0u);
}

TEST(DeleteTitle, ScreenTellsOfTheRebuildAndWaitsForAKey) {
  Maintenance h("CURRFIL", Four);
  h.Locate("beta");
  // Locate has already beeped for its match, so only the difference belongs to the deletion.
  const int beepsBefore = h.beeps();
  // The waiting message and the result use the same row, and the second replaces the first. After
  // the run only a history of the row can still show that the first was there.
  RowHistory row8(h, 8);
  EXPECT_EQ(h.Run(DeleteTitle), ScriptEnded);  // waiting for the key
  EXPECT_TRUE(row8.Saw("           Please wait.  Deleting title and rebuilding CURRFIL."));
  // RowText counts from 0 here, while At counts columns from 1: the title of the result follows 15
  // blanks, so its T is found at column 16.
  EXPECT_EQ(h.screen.RowText(2).substr(49, 21), "OPERATION:  DELETING ");
  EXPECT_EQ(h.Text(8), "               Title deleted.  Press any key to return to menu.");
  EXPECT_EQ(h.At(8, 16), (Cell{'T', 14, 1}));
  EXPECT_EQ(h.beeps() - beepsBefore, 1);
  // The file is already rewritten while the message waits.
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records({Four[0], Four[2], Four[3]}));
}

TEST(DeleteTitle, WaitingMessageBlinksYellow) {
  Maintenance h("LIBFIL", Four);
  h.Locate("beta");
  std::optional<Cell> seen;
  // A look at the colour must happen during the run, because the message is gone when Run returns.
  // The watcher keeps the first cell seen while the message stands: 11 blanks come before it, so
  // its P is in column 12.
  struct Watch : ScreenObserver {
    Harness* h;
    std::optional<Cell>* seen;
    void ScreenChanged() override {
      if (h->Text(8).find("Please wait.") != std::string::npos && !*seen) *seen = h->At(8, 12);
    }
  } watch;
  watch.h = &h;
  watch.seen = &seen;
  h.screen.SetObserver(&watch);
  h.Press(" ");
  h.Run(DeleteTitle);
  // `watch` is declared after `h` and is destroyed first, so the screen must not keep a pointer to
  // it.
  h.screen.SetObserver(nullptr);
  ASSERT_TRUE(seen);
  // 30 is the 14 of the final message plus 16 for blinking.
  EXPECT_EQ(*seen, (Cell{'P', 30, 1}));
  EXPECT_EQ(h.ReadFile("LIBFIL"), Records({Four[0], Four[2], Four[3]}));
}

TEST(DeleteTitle, EscAtADiskPromptLeavesTheFileAndHoldsNothing) {
  Maintenance h("CURRFIL", Four);
  h.Locate("beta");
  h.files.Fail(FileCall::Open, "WFL", 1, true);  // WFL cannot be opened again for reading
  h.Press(key::Esc);
  EXPECT_EQ(h.Run(DeleteTitle), std::nullopt);
  EXPECT_TRUE(h.returnedToMenu);
  // The prompt on the bottom row has to be cleared on the way back to the menu.
  EXPECT_EQ(h.Text(25), "");
  // WFL is read back before CURRFIL is replaced, so giving up at this point loses no record. The
  // located title is given up all the same, and a new try has to begin with Locate title.
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records(Four));
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentItem, 1);
}

// Runs Clear file inside the constructor, after the keys are queued, so a test only looks at the
// result. The base has set the EDIT menu; here it becomes the third item of MODIFY, where the
// operation must return.
struct ClearRun : Maintenance {
  ClearRun(const std::vector<std::string>& keys, std::optional<Recs> records = Four)
      : Maintenance("CURRFIL", records) {
    program.currentMenu = Menu::Modify;
    program.currentItem = 3;
    // Clear file has no use for the work file; its known content lets the tests see that it is
    // left alone.
    WriteFile("WFL", Records({{"WORK", "file"}}));
    for (const auto& k : keys) Press(k);
    status = Run(ClearFile);
  }
  std::optional<int> status;
};

TEST(ClearFile, ConfirmationDecides) {
  const std::string cleared = "               CURRFIL cleared.  Press any key to return to menu.";
  struct Case {
    std::vector<std::string> keys;
    bool empties;
    int beeps;
  };
  // Each key other than Y or N, in either case, costs one beep and the question stays. In the
  // fifth case x, Return, Esc, Down and the blank give the 5, and N then ends it; Esc is no way
  // out here.
  const Case cases[] = {
      {{"N"}, false, 0},
      {{"n"}, false, 0},
      {{"Y", " "}, true, 0},
      {{"y", " "}, true, 0},
      {{"x", key::Return, key::Esc, key::Down, " ", "N"}, false, 5},
      {{"1", "y", " "}, true, 1},
  };
  for (const auto& c : cases) {
    ClearRun h(c.keys);
    EXPECT_EQ(h.status, std::nullopt) << c.keys[0];
    // All keys were taken and none was lacking: N goes back at once, while Y needs one more key
    // for the message.
    EXPECT_EQ(h.console.Pending(), 0u) << c.keys[0];
    EXPECT_EQ(h.ReadFile("CURRFIL"), c.empties ? "" : Records(Four)) << c.keys[0];
    EXPECT_EQ(h.ReadFile("WFL"), Records({{"WORK", "file"}})) << c.keys[0];
    EXPECT_EQ(h.beeps(), c.beeps) << c.keys[0];
    // Compares two truths, so the message must be there when the file was emptied and must be
    // absent when it was kept.
    EXPECT_EQ(h.Text(8) == cleared, c.empties) << c.keys[0];
    EXPECT_EQ(h.program.currentMenu, Menu::Modify);
    EXPECT_EQ(h.program.currentItem, 3);
  }
}

TEST(ClearFile, ScreensOfTheQuestionAndTheResult) {
  // With no keys the run stops at the question, and with only "Y", further down, at the result. In
  // this way each screen can be examined as it stands.
  ClearRun asking({});
  EXPECT_EQ(asking.status, ScriptEnded);
  EXPECT_EQ(asking.screen.RowText(2).substr(49, 21), "OPERATION:  CLEARING ");
  EXPECT_EQ(asking.Text(8),
            "         WARNING: This operation will remove all data from this file.");
  EXPECT_EQ(asking.At(8, 10), (Cell{'W', 30, 1}));
  EXPECT_EQ(asking.Text(10), "                  Do you want to continue? (Enter Y or N):");
  EXPECT_EQ(asking.At(10, 19), (Cell{'D', 14, 1}));

  ClearRun done({"Y"});
  EXPECT_EQ(done.status, ScriptEnded);  // waiting for any key
  EXPECT_EQ(done.Text(8), "               CURRFIL cleared.  Press any key to return to menu.");
  EXPECT_EQ(done.At(8, 16), (Cell{'C', 14, 1}));
  EXPECT_EQ(done.Text(10), "");
  EXPECT_EQ(done.ReadFile("CURRFIL"), "");
}

TEST(ClearFile, LeavesAZeroByteFileAndNothingElse) {
  ClearRun present({"y", " "});
  EXPECT_EQ(std::filesystem::file_size(present.dir + "/CURRFIL"), 0u);
  // No CURRFIL exists beforehand: clearing then creates it, empty.
  ClearRun missing({"y", " "}, std::nullopt);
  ASSERT_TRUE(missing.FileExists("CURRFIL"));
  EXPECT_EQ(std::filesystem::file_size(missing.dir + "/CURRFIL"), 0u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(missing.dir)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order. The full list also shows that no temporary file
  // was left.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CURRFIL", "WFL"}));
}

TEST(ClearFile, FailureIsReportedWithTheFileKeptWhole) {
  // The new empty file cannot take the old one's place: Esc leaves the old content.
  Maintenance h("LIBFIL", Four);
  h.files.Fail(FileCall::Rename, "LIBFIL");
  h.Press("y").Press(key::Esc);
  std::string prompt;
  // Called at each wait with the number of keys taken so far. At 1 the "y" is used up and the Esc
  // is not, so the prompt is still on the bottom row.
  h.console.onWait = [&](int taken) {
    if (taken == 1) prompt = h.Text(25);
  };
  EXPECT_EQ(h.Run(ClearFile), std::nullopt);
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(prompt,
            "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");
  EXPECT_EQ(h.ReadFile("LIBFIL"), Records(Four));
  EXPECT_EQ(h.beeps(), 1);

  // Return tries again, and the second time it works.
  Maintenance retried("LIBFIL", Four);
  // The failure is set for one rename only, so the retry after Return succeeds and the blank
  // answers its message.
  retried.files.Fail(FileCall::Rename, "LIBFIL");
  retried.Press("y").Press(key::Return).Press(" ");
  EXPECT_EQ(retried.Run(ClearFile), std::nullopt);
  EXPECT_FALSE(retried.returnedToMenu);
  EXPECT_EQ(retried.ReadFile("LIBFIL"), "");
  EXPECT_EQ(retried.Text(8), "               LIBFIL cleared.  Press any key to return to menu.");
  EXPECT_EQ(retried.At(8, 16), (Cell{'L', 14, 1}));
}

TEST(ClearFile, CurrfilLosesItsMonthFirst) {
  // Clear on CURRFIL removes MONTH (and a note of a rewrite) with it, the screens as ever.
  Maintenance withMonth("CURRFIL", Four);
  withMonth.WriteFile("MONTH", "2027-01\n");
  withMonth.WriteFile("MONTH.new", "2027-02\nCURRFIL 0 cbf29ce484222325\n");
  withMonth.Press("y").Press(" ");
  EXPECT_EQ(withMonth.Run(ClearFile), std::nullopt);
  EXPECT_EQ(withMonth.Text(8), "               CURRFIL cleared.  Press any key to return to menu.");
  EXPECT_EQ(withMonth.ReadFile("CURRFIL"), "");
  EXPECT_FALSE(withMonth.FileExists("MONTH"));
  EXPECT_FALSE(withMonth.FileExists("MONTH.new"));

  // MONTH goes before CURRFIL is emptied: when the empty file cannot take CURRFIL's place,
  // CURRFIL keeps its showings and has no month, so they are never rolled away as January's.
  Maintenance failing("CURRFIL", Four);
  failing.WriteFile("MONTH", "2027-01\n");
  failing.files.Fail(FileCall::Rename, "CURRFIL");
  failing.Press("y").Press(key::Esc);
  EXPECT_EQ(failing.Run(ClearFile), std::nullopt);
  EXPECT_TRUE(failing.returnedToMenu);
  EXPECT_EQ(failing.ReadFile("CURRFIL"), Records(Four));
  EXPECT_FALSE(failing.FileExists("MONTH"));

  // Clear on LIBFIL leaves CURRFIL's month alone.
  Maintenance library("LIBFIL", Four);
  library.WriteFile("MONTH", "2027-01\n");
  library.Press("y").Press(" ");
  EXPECT_EQ(library.Run(ClearFile), std::nullopt);
  EXPECT_EQ(library.ReadFile("MONTH"), "2027-01\n");
}

// The whole program: the file chosen, Locate title, then Delete title from the EDIT menu.
TEST(DeleteTitle, ThroughTheMenus) {
  Harness h;
  h.WriteFile("CURRFIL", Records(Four));
  h.PassOpening();
  h.Press(key::Return);                                   // Use CURRENT TITLES file
  h.Press(key::Return).Type("gamma").Press(key::Return);  // Locate title
  h.Press(key::Esc);                                      // keep GAMMA
  h.Press(key::Down).Press(key::Return).Press(" ");       // Delete title, any key
  h.Press(key::Up);                                       // refused: nothing is held
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  // The whole program shares one beep counter, so the beep of Locate counts here too.
  EXPECT_EQ(h.beeps(), 3);  // the match, the deletion and the refused Up
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records({Four[0], Four[1], Four[3]}));
  EXPECT_EQ(h.ReadFile("WFL"), Records({Four[0], Four[1], Four[3]}));
  EXPECT_EQ(h.program.currentMenu, Menu::Edit);
  EXPECT_EQ(h.program.currentItem, 1);
  EXPECT_EQ(h.At(11, 28), (Cell{'L', 1, 7}));  // Locate title highlighted
  EXPECT_EQ(h.Text(20), "");                   // no record under the menu
}

TEST(DeleteTitle, LeavingEditGivesTheLocatedRecordUp) {
  Harness h;
  h.WriteFile("CURRFIL", Records(Four));
  h.PassOpening();
  h.Press(key::Return);
  h.Press(key::Return).Type("gamma").Press(key::Return).Press(key::Esc);
  // Leaving EDIT is enough to drop the record and close both files, and coming back does not
  // restore them. Up therefore beeps, which with the beep for the match makes the 2 below.
  h.Press(key::Right).Press(key::Left).Press(key::Up);  // to MODIFY and back; Up is refused
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentItem, 1);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_FALSE(h.disk.IsOpen(2));
  EXPECT_EQ(h.beeps(), 2);
  EXPECT_EQ(h.Text(20), "");
  EXPECT_EQ(h.Text(21), "");
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records(Four));
  // GAMMA is third, so ALPHA and BETA had been copied when Locate stopped. This partial work file
  // remains, while CURRFIL itself is untouched.
  EXPECT_EQ(h.ReadFile("WFL"), Records({Four[0], Four[1]}));  // what Locate had passed
}

TEST(ClearFile, ThroughTheMenus) {
  Harness h;
  h.WriteFile("LIBFIL", Records(Four));
  h.PassOpening();
  h.Press(key::Down).Press(key::Return);                  // Use LIBRARY file
  // One Up after entering MODIFY reaches Clear file, its third item, and that item is still
  // current when the operation is over.
  h.Press(key::Right).Press(key::Up).Press(key::Return);  // MODIFY, Clear file
  h.Press("Y").Press(" ");
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  EXPECT_EQ(h.ReadFile("LIBFIL"), "");
  EXPECT_EQ(h.program.currentMenu, Menu::Modify);
  EXPECT_EQ(h.program.currentItem, 3);
}

}  // namespace
}  // namespace kdl::test
