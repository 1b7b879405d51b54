// Add new title: LIBFIL titles with their data, CURRFIL titles with the room left, the notices at
// the capacity, the time form question, the showtime form's record, the title prompt's rules,
// and the writes: the trapped append that is retried without doubling the record, and the
// untrapped opening that ends the program.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/AddNewTitle.h"
#include "platform/files/Disk.h"

namespace kdl::test {

namespace {

// Keys of a script: an extended key is pressed as it is, any other text typed key by key.
void Keys(Harness& h, std::initializer_list<std::string> keys) {
  // An extended key is two characters starting with a null and goes in as one key, while text
  // counts one key per character. The key counts given to AtWait or compared with `taken` rest on
  // this: "01" and Down make three keys.
  for (const std::string& k : keys) {
    if (!k.empty() && k[0] == '\0') {
      h.Press(k);
    } else {
      h.Type(k);
    }
  }
}

std::string StoredRecords(int n) {
  // A record is two lines, the title and its showtime list, here one showing on date 01 at 08:00.
  // With n = 0 the file is empty. The bytes for a smaller n are the beginning of those for a
  // larger one, which lets a test place a read failure right after a chosen record.
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += "T" + std::to_string(i) + "\r\n 010800\r\n";
  return bytes;
}

// One run of AddNewTitle on a harness of its own. Files, keys, failures and hooks must be set
// before Run, because the whole script is played inside it; afterwards the tests read the screen,
// the files and the way the run ended.
struct AddRun {
  Harness h;
  // The exit status of a program end. Returned needs it to be empty, so a run that stopped with a
  // status does not pass for a plain return.
  std::optional<int> status;

  explicit AddRun(int index) { h.program.activeFile = static_cast<TitleFile>(index); }
  AddRun& Run() {
    status = h.Run(AddNewTitle);
    return *this;
  }
  // Ended by returning (not by the menu's Esc, not by a program end).
  bool Returned() const { return !status && !h.returnedToMenu; }
  // Calls `look` once, while the program waits for the key after the first `keys` keys.
  void AtWait(int keys, std::function<void()> look) {
    // Takes the console's one onWait hook, so a second AtWait, or a test's own hook, replaces the
    // first. The hook keeps a pointer to this AddRun, and the callers' lambdas refer to their
    // local variables, so both must still exist when Run plays the script. If the count is not
    // reached, `look` is not called, hence the flags the tests set in it.
    h.console.onWait = [this, keys, look](int taken) {
      if (taken == keys) look();
    };
  }
};

const std::string TitlePrompt = "   Enter new title or 'RETURN' if done:";

// ---- LIBFIL ----

TEST(AddNewTitle, LibraryTitleAndData) {
  AddRun a(LibraryIndex);
  Keys(a.h, {"star trek: the 2nd!", key::Return, "A space story, 1.30 long", key::Return});
  bool lookedAtData = false, lookedAtSecondPass = false;
  // Two moments are looked at, so the hook is written out instead of using AtWait. The title has
  // 19 characters and its Return makes 20 keys; the data has 24 and its Return makes 45.
  a.h.console.onWait = [&](int taken) {
    const Harness& h = a.h;
    if (taken == 20) {  // the first key of the data
      lookedAtData = true;
      EXPECT_NE(h.Text(2).find("OPERATION:  ADDING ███"), std::string::npos);
      EXPECT_NE(h.Text(3).find("USING:      LIBFIL"), std::string::npos);
      EXPECT_EQ(h.Text(6),
                "  Entries must be under 255 characters long (anything over 254 will be lost).");
      EXPECT_EQ(h.Text(7),
                "  Remember program will convert 'H.MM' strings in data records to clock time.");
      EXPECT_EQ(h.Text(12), TitlePrompt + " star trek: the 2nd!");  // echoed as typed
      EXPECT_EQ(h.Text(14), "   Enter data for this title:");
      EXPECT_EQ(h.Text(18), std::string(44, ' ') + "↑");
      EXPECT_EQ(h.Text(19), std::string(44, ' ') + "254 characters");
      EXPECT_EQ(h.screen.Row(), 14);
      EXPECT_EQ(h.screen.Col(), 31);
      EXPECT_EQ(h.Text(25), "");
    }
    if (taken == 45) {  // the next title
      lookedAtSecondPass = true;
      EXPECT_EQ(h.Text(6), "");
      EXPECT_EQ(h.Text(10), "   Last title entered:  STAR TREK: THE 2ND!");
      EXPECT_EQ(h.At(10, 4), (Cell{'L', 7, 1}));
      // The title's 19 characters fill columns 25 to 43, with a blank in the same colours on each
      // side, in columns 24 and 44.
      EXPECT_EQ(h.At(10, 24), (Cell{' ', 1, 3}));
      EXPECT_EQ(h.At(10, 25), (Cell{'S', 1, 3}));
      EXPECT_EQ(h.At(10, 44), (Cell{' ', 1, 3}));
      EXPECT_EQ(h.Text(12), TitlePrompt);
      EXPECT_EQ(h.At(12, 4).fg, 7);
      EXPECT_EQ(h.Text(14), "");
      // The prompt is 39 characters and a blank follows it, so the entry starts in column 41. The
      // tests on long titles count from there.
      EXPECT_EQ(h.screen.Col(), 41);
      // The record is on disk before the next title is asked for.
      EXPECT_EQ(h.ReadFile("LIBFIL"), "STAR TREK: THE 2ND!\r\nA space story, 1.30 long\r\n");
    }
  };
  a.h.Press(key::Return);
  a.Run();
  EXPECT_TRUE(a.Returned());
  // The expectations inside the hook prove nothing unless the key counts were reached; the two
  // flags show that they were.
  EXPECT_TRUE(lookedAtData);
  EXPECT_TRUE(lookedAtSecondPass);
  EXPECT_EQ(a.h.ReadFile("LIBFIL"), "STAR TREK: THE 2ND!\r\nA space story, 1.30 long\r\n");
  EXPECT_EQ(a.h.beeps(), 0);
  EXPECT_FALSE(a.h.disk.IsOpen(LibraryIndex));
}

TEST(AddNewTitle, RecordsAreAppendedAfterThoseAlreadyThere) {
  AddRun a(LibraryIndex);
  a.h.WriteFile("LIBFIL", "OLD\r\nold data\r\n");
  Keys(a.h,
       {"one", key::Return, "1", key::Return, "two", key::Return, "2", key::Return, key::Return});
  a.Run();
  EXPECT_TRUE(a.Returned());
  // The old record keeps its bytes, lower case included, and the new ones follow in the order
  // typed. The fifth Return, on an empty title, ends the run.
  EXPECT_EQ(a.h.ReadFile("LIBFIL"), "OLD\r\nold data\r\nONE\r\n1\r\nTWO\r\n2\r\n");
}

TEST(AddNewTitle, ReturnAloneEndsAtOnceAndWritesNothing) {
  for (int index : {LibraryIndex, CurrentIndex}) {
    AddRun a(index);
    const std::string name(TitleFileNames[index]);
    a.h.WriteFile(name, "KEEP\r\n 010800\r\n");
    // CURRFIL is counted first and its message waits for a key, so it needs one key more than
    // LIBFIL. No key may be left pending, which shows that both were really asked for.
    if (index == CurrentIndex) a.h.Press(key::Space);  // after the count
    a.h.Press(key::Return);
    a.Run();
    EXPECT_TRUE(a.Returned()) << name;
    EXPECT_EQ(a.h.ReadFile(name), "KEEP\r\n 010800\r\n") << name;
    EXPECT_EQ(a.h.console.Pending(), 0u) << name;
    EXPECT_FALSE(a.h.disk.IsOpen(index)) << name;
  }
}

TEST(AddNewTitle, TitleTextRules) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // the title as typed, up to its Return
    std::string stored;
  };
  // In the second case the literal is split after \x81 because b and e are hexadecimal digits and
  // would be read as part of the escape. The corrections run "stat", "sta", "star trex", "star
  // tre", "star trek".
  const std::vector<Case> cases = {
      {"upper-cased, digits and punctuation kept",
       {"mash 4077: (1972) #1 a-z", key::Return},
       "MASH 4077: (1972) #1 A-Z"},
      {"characters above 127 kept",
       {"caf\x82 \x81"
        "ber",
        key::Return},
       "CAF\x82 \x81"
       "BER"},
      {"blanks kept", {"  dr who  ", key::Return}, "  DR WHO  "},
      {"backspace corrections",
       {"stat", key::Backspace, "r trex", key::Backspace, "k", key::Return},
       "STAR TREK"},
      {"backspace at the start takes nothing",
       {key::Backspace, key::Backspace, "ab", key::Return},
       "AB"},
      {"control characters and extended keys are not stored",
       {"a", "\x01", key::Home, "\x1f", "b", key::Del, key::Return},
       "AB"},
      {"72 characters", {std::string(72, 'q'), key::Return}, std::string(72, 'Q')},
  };
  for (const Case& c : cases) {
    AddRun a(LibraryIndex);
    // The keys are passed one string at a time, so that an extended key in the list is still
    // recognised by its leading null.
    for (const std::string& k : c.keys) Keys(a.h, {k});
    Keys(a.h, {"d", key::Return, key::Return});
    a.Run();
    EXPECT_TRUE(a.Returned()) << c.what;
    EXPECT_EQ(a.h.ReadFile("LIBFIL"), c.stored + "\r\nd\r\n") << c.what;
    // Dropped control and extended keys are silent, and so is a Backspace with nothing to take
    // back.
    EXPECT_EQ(a.h.beeps(), 0) << c.what;
  }
}

TEST(AddNewTitle, BackspaceLeavesTheScreenAsStored) {
  AddRun a(LibraryIndex);
  Keys(a.h, {"stat", key::Backspace, "r", key::Backspace, key::Backspace});
  // "stat" loses its t, gains an r and loses two characters, which leaves "st" and the cursor two
  // columns after the start, at 43.
  a.Run();  // the script ends with the entry open
  EXPECT_EQ(a.h.Text(12), TitlePrompt + " st");
  EXPECT_EQ(a.h.screen.Col(), 43);
}

// The title runs from column 41: the 41st character goes to row 13. Two Backspaces take it
// back and then the one in column 80 of row 12, where the cursor then stands.
TEST(AddNewTitle, BackspaceGoesBackOverTheRowBoundary) {
  std::string typed;
  for (int i = 0; i < 41; ++i) typed += static_cast<char>('A' + i % 26);
  AddRun a(LibraryIndex);
  Keys(a.h, {typed, key::Backspace, key::Backspace});
  bool looked = false;
  // After 41 characters and two Backspaces 39 characters are left. Row 12 is then exactly full: 39
  // columns of prompt, a blank, the 39 characters and the erased cell.
  a.AtWait(43, [&] {
    looked = true;
    const Harness& h = a.h;
    EXPECT_EQ(h.Row(12), TitlePrompt + " " + typed.substr(0, 39) + " ");
    EXPECT_EQ(h.Text(13), "");
    EXPECT_EQ(h.screen.Row(), 12);
    EXPECT_EQ(h.screen.Col(), 80);
  });
  // Z goes into the freed column 80 as the 40th character. The stored title shows that the text
  // and the cursor went back together.
  Keys(a.h, {"Z", key::Return, "data", key::Return, key::Return});
  a.Run();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(a.Returned());
  EXPECT_EQ(a.h.ReadFile("LIBFIL"), typed.substr(0, 39) + "Z\r\ndata\r\n");
}

TEST(AddNewTitle, TitleOfSeventyThreeCharactersIsRefused) {
  // 73 is the first length refused. From column 41, 200 characters end exactly at the end of row
  // 14, and 255, the most the entry takes, run on to row 15, so the rows below the prompt must be
  // cleaned as well.
  for (size_t length : {73u, 200u, 255u}) {
    AddRun a(LibraryIndex);
    Keys(a.h, {std::string(length, 'q'), key::Return});
    bool looked = false;
    a.AtWait(static_cast<int>(length) + 1, [&] {
      looked = true;
      const Harness& h = a.h;
      // The beep belongs to the refusal: even 255 characters fit in the entry, so none was turned
      // away while typing.
      EXPECT_EQ(h.beeps(), 1);
      EXPECT_EQ(h.Text(12), TitlePrompt);
      EXPECT_EQ(h.Text(13), "");
      EXPECT_EQ(h.Text(14), "Title too long!  Must be less than 72 characters; try again.");
      EXPECT_EQ(h.At(14, 1).fg, 14);
      EXPECT_EQ(h.Text(15), "");
      EXPECT_EQ(h.screen.Row(), 12);
      EXPECT_EQ(h.screen.Col(), 41);
    });
    Keys(a.h, {"ok", key::Return, "data", key::Return, key::Return});
    a.Run();
    EXPECT_TRUE(looked) << length;
    EXPECT_TRUE(a.Returned()) << length;
    EXPECT_EQ(a.h.ReadFile("LIBFIL"), "OK\r\ndata\r\n") << length;
  }
}

TEST(AddNewTitle, TheDataPromptReplacesATooLongMessage) {
  AddRun a(LibraryIndex);
  Keys(a.h, {std::string(73, 'q'), key::Return, "ok", key::Return});
  // 73 characters, Return, "ok" and Return make 77 keys. The message and the data prompt share row
  // 14 and the prompt is the shorter one, so the end of the message must be cleared too.
  a.AtWait(77, [&] { EXPECT_EQ(a.h.Text(14), "   Enter data for this title:"); });
  a.Run();
}

TEST(AddNewTitle, LibraryDataIsCutTo254Characters) {
  struct Case {
    std::string typed;
    std::string stored;
    int beeps;
  };
  const std::string x254(254, 'x');
  // Two limits meet here. The entry takes 255 characters but 254 are stored, so the 255th appears
  // on the screen and is lost without a beep, while each key after it is refused with one. 254
  // characters and "YZZ" are 257 keys, hence two beeps.
  const std::vector<Case> cases = {
      {x254, x254, 0},
      {x254 + "Y", x254, 0},
      {x254 + "YZZ", x254, 2},  // the entry takes no more than 255 characters
      {"one", "one", 0},
  };
  for (const Case& c : cases) {
    AddRun a(LibraryIndex);
    Keys(a.h, {"t", key::Return, c.typed});
    if (c.typed.size() >= 255) {
      // The 255th character stands over the arrow.
      a.AtWait(2 + static_cast<int>(c.typed.size()), [&] {
        // The data starts in column 31 of row 14. That row takes 50 characters and rows 15 and 16
        // take 80 each, 210 together, so the 255th stands in column 45 of row 17. Column 46 stays
        // blank because a Z is refused.
        EXPECT_EQ(a.h.At(17, 45).ch, 'Y');
        EXPECT_EQ(a.h.At(17, 46).ch, ' ');
        EXPECT_EQ(a.h.At(18, 45).ch, 24);
      });
    }
    Keys(a.h, {key::Return, key::Return});
    a.Run();
    EXPECT_TRUE(a.Returned()) << c.typed.size();
    EXPECT_EQ(a.h.ReadFile("LIBFIL"), "T\r\n" + c.stored + "\r\n") << c.typed.size();
    EXPECT_EQ(a.h.beeps(), c.beeps) << c.typed.size();
  }
}

TEST(AddNewTitle, EmptyDataAddsNothingAndAsksForANewTitle) {
  AddRun a(LibraryIndex);
  Keys(a.h, {"first", key::Return, "x", key::Backspace, key::Return});
  // Five letters, Return, x, Backspace and Return are nine keys. The data was typed and taken
  // back, so it is empty when Return comes.
  a.AtWait(9, [&] {
    const Harness& h = a.h;
    EXPECT_EQ(h.beeps(), 1);
    // The message goes over the row that holds the arrow without clearing it: 28 characters and 16
    // blanks leave the arrow in column 45.
    EXPECT_EQ(h.Text(18), "No addition made; try again.                ↑");
    EXPECT_EQ(h.At(18, 1).fg, 15);
    EXPECT_EQ(h.Text(12), TitlePrompt);
    EXPECT_EQ(h.Text(13), "");
    // The title is not on disk either. A title line without its data line would shift the pairing
    // of the lines that follow.
    EXPECT_EQ(h.ReadFile("LIBFIL"), "");
  });
  Keys(a.h, {"second", key::Return, "data", key::Return, key::Return});
  a.Run();
  EXPECT_TRUE(a.Returned());
  EXPECT_EQ(a.h.ReadFile("LIBFIL"), "SECOND\r\ndata\r\n");  // the first title was dropped
}

TEST(AddNewTitle, ALongLastTitleMovesToRowEleven) {
  struct Case {
    size_t length;
    int titleRow, titleCol;  // where the title starts
    int endRow, endCol;      // the blank after it
  };
  // From column 25 a title of 56 characters ends in column 80, the longest that stays on row 10,
  // and its closing blank falls on row 11. With 57 the whole title moves to column 1 of row 11
  // instead of being split.
  const std::vector<Case> cases = {
      {55, 10, 25, 10, 80},
      {56, 10, 25, 11, 1},
      {57, 11, 1, 11, 58},
      {72, 11, 1, 11, 73},
  };
  for (const Case& c : cases) {
    AddRun a(LibraryIndex);
    const std::string title(c.length, 'L');
    Keys(a.h, {title, key::Return, "d", key::Return});
    a.AtWait(static_cast<int>(c.length) + 3, [&] {
      const Harness& h = a.h;
      // The blank before the title stays on row 10 even when the title itself moves down.
      EXPECT_EQ(h.At(10, 24), (Cell{' ', 1, 3})) << c.length;
      EXPECT_EQ(h.At(c.titleRow, c.titleCol), (Cell{'L', 1, 3})) << c.length;
      EXPECT_EQ(h.At(c.endRow, c.endCol), (Cell{' ', 1, 3})) << c.length;
      if (c.titleRow == 11) {
        EXPECT_EQ(h.Text(10), "   Last title entered:") << c.length;
      }
    });
    Keys(a.h, {key::Return});
    a.Run();
    EXPECT_TRUE(a.Returned()) << c.length;
  }
}

// ---- CURRFIL ----

// One title with one showing (24-hour time): title, Return, M, Down, date 01, 08:00, Return.
void OneTitle(Harness& h, const std::string& title, bool askMode) {
  // askMode must be true when the time form has not been settled yet; an M sent without the
  // question would land in the channel field. Down leaves the channel empty, and the date runs on
  // into the time without a Return.
  Keys(h, {title, key::Return});
  if (askMode) Keys(h, {"M"});
  Keys(h, {key::Down, "01", "0800", key::Return});
}

TEST(AddNewTitle, CountMessageAndRoomLeft) {
  struct Case {
    int stored;
    std::string row6;
  };
  const std::vector<Case> cases = {
      {0, "      CURRFIL now holds  0  records.  You may add up to  200  more records."},
      {5, "      CURRFIL now holds  5  records.  You may add up to  195  more records."},
      {199, "      CURRFIL now holds  199  records.  You may add up to  1  more records."},
  };
  for (const Case& c : cases) {
    AddRun a(CurrentIndex);
    a.h.WriteFile("CURRFIL", StoredRecords(c.stored));
    bool looked = false;
    // Looks before the first key is taken, when the count is finished and its message waits. The
    // room is 200 less the stored records, so 199 leaves 1.
    a.AtWait(0, [&] {
      looked = true;
      const Harness& h = a.h;
      EXPECT_EQ(h.Text(6), c.row6);
      EXPECT_EQ(h.At(6, 7).fg, 14);
      EXPECT_EQ(h.Text(10), std::string(26, ' ') + "Press any key to continue.");
      EXPECT_EQ(h.At(10, 27).fg, 14);
      EXPECT_EQ(h.Text(25), "");  // the counter is erased
      EXPECT_NE(h.Text(3).find("USING:      CURRFIL"), std::string::npos);
    });
    a.h.Press(key::Space);
    a.h.Press(key::Return);
    a.Run();
    EXPECT_TRUE(looked) << c.stored;
    EXPECT_TRUE(a.Returned()) << c.stored;
    EXPECT_EQ(a.h.ReadFile("CURRFIL"), StoredRecords(c.stored));
  }
}

// A read of CURRFIL that fails after some records were counted: Return counts the file again
// from its first record, so the count and the room left are the file's own, and a count that
// went on from the records already counted would pass the capacity.
TEST(AddNewTitle, ARetriedCountIsTheFilesOwn) {
  struct Case {
    int stored;
    int countedBeforeFailure;
    std::string row6;
  };
  // Going on from the records already counted would give 3 + 5 = 8 in the first case and 60 + 150
  // = 210 in the second, which is over the 200 and would end the program.
  const std::vector<Case> cases = {
      {5, 3, "      CURRFIL now holds  5  records.  You may add up to  195  more records."},
      {150, 60, "      CURRFIL now holds  150  records.  You may add up to  50  more records."},
  };
  for (const Case& c : cases) {
    AddRun a(CurrentIndex);
    a.h.WriteFile("CURRFIL", StoredRecords(c.stored));
    // The failure sits at the byte length of the first records, so exactly those can be read
    // before it.
    a.h.files.FailReadAt("CURRFIL",
                         static_cast<long long>(StoredRecords(c.countedBeforeFailure).size()));
    std::vector<std::string> row6;
    std::string prompt;
    a.h.console.onWait = [&](int taken) {
      if (taken == 0) {
        prompt = a.h.Text(25);
        a.h.files.Release();  // the disk reads again
      }
      // One entry for each wait: the disk prompt, the count message, the title prompt. The second
      // entry is therefore the count message.
      row6.push_back(a.h.Text(6));
    };
    a.h.Press(key::Return).Press(key::Space).Press(key::Return);
    a.Run();
    EXPECT_EQ(prompt,
              "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu")
        << c.stored;
    // An ASSERT, because a run that ended early would leave row6[1] out of range.
    ASSERT_EQ(row6.size(), 3u) << c.stored;
    EXPECT_EQ(row6[1], c.row6);
    EXPECT_TRUE(a.Returned()) << c.stored;
    EXPECT_EQ(a.h.ReadFile("CURRFIL"), StoredRecords(c.stored));
  }
}

TEST(AddNewTitle, AfterAKeyTheCountMessageGoes) {
  AddRun a(CurrentIndex);
  a.h.WriteFile("CURRFIL", StoredRecords(5));
  a.h.Press(key::Space);
  // The script has just the one key, so the screen is left as it stands while the title is being
  // asked for.
  a.Run();
  EXPECT_EQ(a.h.Text(6), "");
  EXPECT_EQ(a.h.Text(10), "");
  EXPECT_EQ(a.h.Text(12), TitlePrompt);
}

// After a title is added, the next pass shows the room left without counting the file again;
// after the title that fills the file it shows the notices of the capacity instead of the
// prompt, and any key ends.
TEST(AddNewTitle, TheNextPassShowsTheRoomLeftOrTheCapacity) {
  struct Row {
    int row;
    std::string text;
    int col = 0;  // a cell whose foreground is checked (0: none)
    int fg = 0;
  };
  struct Case {
    const char* what;
    int stored;
    std::vector<Row> rows;
    std::string key;  // the key that ends the pass
  };
  // Five stored and one added leave 200 - 6 = 194. With 199 stored the added title is the 200th,
  // and row 12 must be empty because no further title may be asked for.
  const std::vector<Case> cases = {
      {.what = "room left",
       .stored = 5,
       .rows = {{.row = 6,
                 .text = std::string(25, ' ') + "You may add  194  more records.",
                 .col = 26,
                 .fg = 7},
                {.row = 10, .text = "   Last title entered:  NEWS"},
                {.row = 12, .text = TitlePrompt}},
       .key = key::Return},
      {.what = "the file is full",
       .stored = 199,
       .rows = {{.row = 6,
                 .text = std::string(9, ' ') +
                         "CURRFIL now holds the maximum number of records allowed ( 200 ).",
                 .col = 10,
                 .fg = 30},
                {.row = 8,
                 .text = std::string(9, ' ') +
                         "One or more records must be deleted before more can be added.",
                 .col = 10,
                 .fg = 14},
                {.row = 10, .text = std::string(26, ' ') + "Press any key to continue."},
                {.row = 12, .text = ""}},
       .key = "x"},
  };
  for (const Case& c : cases) {
    AddRun a(CurrentIndex);
    a.h.WriteFile("CURRFIL", StoredRecords(c.stored));
    a.h.Press(key::Space);
    OneTitle(a.h, "news", true);
    bool looked = false;
    // Space, "news", Return, M, Down, two digits of date, four of time and Return are 15 keys, so
    // this is the first wait after the record is written.
    a.AtWait(15, [&] {
      looked = true;
      for (const Row& r : c.rows) {
        EXPECT_EQ(a.h.Text(r.row), r.text) << c.what;
        if (r.col > 0) {
          EXPECT_EQ(a.h.At(r.row, r.col).fg, r.fg) << c.what << " row " << r.row;
        }
      }
    });
    a.h.Press(c.key);
    a.Run();
    EXPECT_TRUE(looked) << c.what;
    EXPECT_TRUE(a.Returned()) << c.what;
    EXPECT_EQ(a.h.console.Pending(), 0u) << c.what;
    EXPECT_EQ(a.h.ReadFile("CURRFIL"), StoredRecords(c.stored) + "NEWS\r\n 010800\r\n") << c.what;
  }
}

TEST(AddNewTitle, AFullFileAsksNothing) {
  AddRun a(CurrentIndex);
  a.h.WriteFile("CURRFIL", StoredRecords(200));
  bool looked = false;
  a.AtWait(0, [&] {
    looked = true;
    EXPECT_EQ(a.h.Text(6), std::string(9, ' ') +
                               "CURRFIL now holds the maximum number of records allowed ( 200 ).");
    EXPECT_EQ(a.h.Text(12), "");
  });
  Keys(a.h, {"x", "more keys that are not used"});
  a.Run();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(a.Returned());
  // The x answers the notice and the 27 characters after it stay in the queue, so no title entry
  // was opened.
  EXPECT_EQ(a.h.console.Pending(), 27u);
  EXPECT_EQ(a.h.ReadFile("CURRFIL"), StoredRecords(200));
}

TEST(AddNewTitle, MoreThanTheCapacityEndsTheProgram) {
  AddRun a(CurrentIndex);
  // One record over the capacity is a program end, while exactly 200 gets the notice of the test
  // before. The Space is still pending afterwards, so the run stopped without waiting for a key.
  a.h.WriteFile("CURRFIL", StoredRecords(201));
  a.h.Press(key::Space);
  a.Run();
  EXPECT_EQ(a.status, ExitCapacity);
  EXPECT_EQ(a.h.console.Pending(), 1u);
  EXPECT_EQ(a.h.ReadFile("CURRFIL"), StoredRecords(201));
}

TEST(AddNewTitle, TheTimeFormQuestion) {
  struct Case {
    const char* answer;
    int mode;
    const char* shown;
    const char* typedTime;  // the time keys of the showing
    const char* data;
  };
  // The file holds 24-hour time whichever form is typed: 0730p in civilian time and 1930 in
  // military time both become 1930 after the date 01.
  const std::vector<Case> cases = {
      {"M", TimeMilitary, "Installing Military (24-hour) time.", "1930", " 011930"},
      {"m", TimeMilitary, "Installing Military (24-hour) time.", "1930", " 011930"},
      {"C", TimeCivilian, "Installing Civilian (12-hour) time.", "0730p", " 011930"},
      {"c", TimeCivilian, "Installing Civilian (12-hour) time.", "0730p", " 011930"},
  };
  for (const Case& c : cases) {
    AddRun a(CurrentIndex);
    // Starts in the other mode, so the final mode can come from the answer alone.
    a.h.program.timeMode = c.mode == TimeMilitary ? TimeCivilian : TimeMilitary;
    a.h.WriteFile("CURRFIL", "");
    Keys(a.h, {key::Space, "a", key::Return});
    bool asked = false;
    a.AtWait(3, [&] {
      asked = true;
      EXPECT_EQ(a.h.Text(16),
                "   Use Military time (24-hours) or Civilian time (12-hours)?  Enter M or C:");
      EXPECT_EQ(a.h.At(16, 4).fg, 14);
    });
    // The first five keys are refused with a beep each, which gives the five beeps below. Esc is
    // among them: it does not leave this question.
    Keys(a.h, {"x", key::Up, key::Return, key::Esc, "1", c.answer});
    // Must exist before Run. The line is gone by the time the next key is waited for, so a hook on
    // a key count would come too late.
    RowHistory watch(a.h, 16);  // what the timed pause shows before it clears the screen
    Keys(a.h, {key::Down, "01", c.typedTime, key::Return, key::Return});
    a.Run();
    EXPECT_TRUE(asked) << c.answer;
    EXPECT_TRUE(a.Returned()) << c.answer;
    EXPECT_EQ(a.h.beeps(), 5) << c.answer;
    EXPECT_TRUE(watch.Saw(std::string(22, ' ') + c.shown)) << c.answer;
    EXPECT_EQ(a.h.program.timeMode, c.mode) << c.answer;
    EXPECT_EQ(a.h.ReadFile("CURRFIL"), std::string("A\r\n") + c.data + "\r\n") << c.answer;
  }
}

TEST(AddNewTitle, TheInstallingLineBlinksForThePause) {
  AddRun a(CurrentIndex);
  a.h.WriteFile("CURRFIL", "");
  Keys(a.h, {key::Space, "a", key::Return, "M"});
  std::vector<Cell> seen;
  struct Watch : ScreenObserver {
    Harness* h;
    std::vector<Cell>* seen;
    void ScreenChanged() override {
      if (h->Text(16).find("Installing") != std::string::npos) seen->push_back(h->At(16, 23));
    }
  } watch;
  watch.h = &a.h;
  watch.seen = &seen;
  a.h.screen.SetObserver(&watch);
  const int readsBefore = a.h.clock.reads;
  a.Run();
  // `watch` is destroyed before `a`, so the screen must let go of it while it still exists.
  a.h.screen.SetObserver(nullptr);
  ASSERT_FALSE(seen.empty());
  // The last sight of the line is what counts, since the line may be seen first while it is still
  // being written.
  EXPECT_EQ(seen.back(), (Cell{'I', 30, 1}));
  // A timed pause reads the clock once for its start and again on each turn of its loop, so two
  // seconds cannot pass with fewer than three readings.
  EXPECT_GE(a.h.clock.reads - readsBefore, 3);                    // two seconds of the clock
  EXPECT_EQ(a.h.Text(16), "     Date:     (2 digits  01 - 39)");  // the form after the pause
  EXPECT_EQ(a.h.Text(14), "► Channel:     (optional; any 1 or 2 characters)");
}

TEST(AddNewTitle, TheTimeFormIsAskedOnlyForTheFirstTitle) {
  AddRun a(CurrentIndex);
  a.h.WriteFile("CURRFIL", "");
  a.h.Press(key::Space);
  // Just the first title sends an M. A question before b or c would meet the digits of the date
  // and refuse them with beeps, so the count of 0 beeps shows that it was not asked again.
  OneTitle(a.h, "a", true);
  OneTitle(a.h, "b", false);
  OneTitle(a.h, "c", false);
  a.h.Press(key::Return);
  a.Run();
  EXPECT_TRUE(a.Returned());
  EXPECT_EQ(a.h.ReadFile("CURRFIL"), "A\r\n 010800\r\nB\r\n 010800\r\nC\r\n 010800\r\n");
  EXPECT_EQ(a.h.beeps(), 0);
}

TEST(AddNewTitle, EscBeforeAnythingIsWrittenCountsAndAsksAgain) {
  AddRun a(CurrentIndex);
  a.h.WriteFile("CURRFIL", StoredRecords(3));
  // The Space after 0800 completes a showing and opens the next, so Esc here drops a title that
  // already has a finished showing. With the Esc these are 19 keys.
  Keys(a.h,
       {key::Space, "dropped", key::Return, "M", key::Down, "01", "0800", key::Space, key::Esc});
  bool countedAgain = false;
  a.AtWait(19, [&] {
    countedAgain = true;
    EXPECT_EQ(a.h.Text(6),
              "      CURRFIL now holds  3  records.  You may add up to  197  more records.");
  });
  // The start is gone through again in full: a key for the count message, then the time form
  // question, now answered with C. The M given to the dropped title does not hold.
  Keys(a.h,
       {key::Space, "kept", key::Return, "C", key::Down, "01", "0730p", key::Return, key::Return});
  a.Run();
  EXPECT_TRUE(countedAgain);
  EXPECT_TRUE(a.Returned());
  EXPECT_EQ(a.h.program.timeMode, TimeCivilian);
  EXPECT_EQ(a.h.ReadFile("CURRFIL"), StoredRecords(3) + "KEPT\r\n 011930\r\n");
}

TEST(AddNewTitle, EscAfterARecordWasWrittenGoesOnWithoutCounting) {
  AddRun a(CurrentIndex);
  a.h.WriteFile("CURRFIL", "");
  a.h.Press(key::Space);
  OneTitle(a.h, "a", true);
  Keys(a.h, {"b", key::Return, key::Down, "02", key::Esc});
  bool looked = false;
  // Twelve keys store the first title; b, Return, Down, 02 and Esc are six more. The room is 200 -
  // 1, as the title given up is not counted.
  a.AtWait(18, [&] {
    looked = true;
    EXPECT_EQ(a.h.Text(6), std::string(25, ' ') + "You may add  199  more records.");
    EXPECT_EQ(a.h.Text(10), "   Last title entered:  A");
  });
  a.h.Press(key::Return);
  a.Run();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(a.Returned());
  EXPECT_EQ(a.h.ReadFile("CURRFIL"), "A\r\n 010800\r\n");
}

TEST(AddNewTitle, TheTwoShowingExampleIsStoredExactly) {
  AddRun a(CurrentIndex);
  a.h.WriteFile("CURRFIL", "");
  // The 5 fills the channel and Down moves on to the date; in the second showing Down skips the
  // channel. A stored showing is a blank, the channel if there is one, the date and the time, so
  // the two become " 5120800" and " 121930".
  Keys(a.h, {key::Space, "Star Trek", key::Return, "M", "5", key::Down, "12", "0800", key::Space,
             key::Down, "12", "1930", key::Return, key::Return});
  a.Run();
  EXPECT_TRUE(a.Returned());
  EXPECT_EQ(a.h.ReadFile("CURRFIL"), "STAR TREK\r\n 5120800 121930\r\n");
}

TEST(AddNewTitle, TheTwentiethShowingCountsAsARecordAdded) {
  // Before the limit, Space opens another showing and Return finishes the title. After the
  // twentieth both must lead to the same notice and the same record.
  for (const std::string& last : {key::Space, key::Return}) {
    AddRun a(CurrentIndex);
    a.h.WriteFile("CURRFIL", StoredRecords(198));
    Keys(a.h, {key::Space, "full", key::Return, "M"});
    std::string list;
    for (int i = 0; i < 20; ++i) {
      // Each showing gets a minute of its own, 0800 to 0819, so a lost, doubled or misplaced one
      // would show in the list.
      const std::string mm = (i < 10 ? "0" : "") + std::to_string(i);
      Keys(a.h, {key::Down, "12", "08" + mm, i == 19 ? last : key::Space});
      list += " 1208" + mm;
    }
    a.h.Press("x");  // the notice
    bool looked = false;
    // Seven keys up to the M, eight for each showing (Down, two digits, four digits and the
    // closing key) and one for the notice: 7 + 160 + 1 = 168. The room left is 200 - 199 = 1.
    a.AtWait(7 + 20 * 8 + 1, [&] {
      looked = true;
      EXPECT_EQ(a.h.Text(6), std::string(25, ' ') + "You may add  1  more records.");
      EXPECT_EQ(a.h.Text(10), "   Last title entered:  FULL");
    });
    a.h.Press(key::Return);
    a.Run();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(a.Returned());
    EXPECT_EQ(a.h.ReadFile("CURRFIL"), StoredRecords(198) + "FULL\r\n" + list + "\r\n");
  }
}

// ---- Failures ----

TEST(AddNewTitle, AFailedWriteIsRetriedWithoutDoublingTheRecord) {
  struct Case {
    const char* what;
    int index;
    bool partial;  // the disk takes part of the record before it fails
  };
  const std::vector<Case> cases = {
      {"LIBFIL, nothing written", LibraryIndex, false},
      {"LIBFIL, part written", LibraryIndex, true},
      {"CURRFIL, nothing written", CurrentIndex, false},
      {"CURRFIL, part written", CurrentIndex, true},
  };
  for (const Case& c : cases) {
    AddRun a(c.index);
    const std::string name(TitleFileNames[c.index]);
    const std::string before = "OLD\r\n 010800\r\n";
    a.h.WriteFile(name, before);
    if (c.index == CurrentIndex) {
      a.h.Press(key::Space);
      OneTitle(a.h, "new", true);
    } else {
      // The data is typed with its leading blank, so both files must end with the same bytes and
      // one expectation serves all four cases.
      Keys(a.h, {"new", key::Return, " 010800", key::Return});
    }
    if (c.partial) {
      // The old record is 14 bytes, so a limit of 21 lets seven bytes of the new one through: its
      // title line and two characters of the next. Left in place, they would stand before the
      // complete record that the retry writes.
      a.h.files.LimitSize(name, static_cast<long long>(before.size()) + 7);
    } else {
      a.h.files.Fail(FileCall::Write, name);
    }
    bool prompted = false;
    a.h.console.onWait = [&](int) {
      // The hook runs at each wait. Row 25 tells the disk prompt from the others, and the flag
      // keeps the checks and the release to its first appearance.
      if (prompted || a.h.Text(25).find("Problem with") == std::string::npos) return;
      prompted = true;
      EXPECT_EQ(a.h.Text(25), "Problem with " + name +
                                  ". Check disk/drive; hit 'Return' to retry or 'Esc' for menu")
          << c.what;
      a.h.files.Release();  // the disk is put right
    };
    // The first Return answers the disk prompt with a retry; the second, on an empty title, ends
    // the run.
    Keys(a.h, {key::Return, key::Return});
    a.Run();
    EXPECT_TRUE(prompted) << c.what;
    EXPECT_TRUE(a.Returned()) << c.what;
    EXPECT_EQ(a.h.beeps(), 1) << c.what;
    EXPECT_EQ(a.h.ReadFile(name), before + "NEW\r\n 010800\r\n") << c.what;
  }
}

TEST(AddNewTitle, EscAtTheDiskPromptGoesToTheMenu) {
  AddRun a(LibraryIndex);
  a.h.WriteFile("LIBFIL", "OLD\r\nold\r\n");
  Keys(a.h, {"new", key::Return, "data", key::Return});
  // The old file is 10 bytes, so a limit of 13 lets the three bytes of "NEW" through before the
  // write fails.
  a.h.files.LimitSize("LIBFIL", 13);
  a.h.Press(key::Esc);
  a.Run();
  EXPECT_TRUE(a.h.returnedToMenu);
  // The limit is lifted and the files are closed before the check, so the file is read as the run
  // left it. The partial record must be gone although Esc gave up the retry.
  a.h.files.Release();
  a.h.disk.CloseAll();
  EXPECT_EQ(a.h.ReadFile("LIBFIL"), "OLD\r\nold\r\n");
}

TEST(AddNewTitle, AFailedOpeningForAppendingEndsTheProgram) {
  for (int index : {LibraryIndex, CurrentIndex}) {
    AddRun a(index);
    const std::string name(TitleFileNames[index]);
    a.h.WriteFile(name, "OLD\r\n 010800\r\n");
    if (index == CurrentIndex) {
      a.h.files.Fail(FileCall::Open, name, 2);  // the first opening is the count
      a.h.Press(key::Space);
    } else {
      // LIBFIL is not counted, so its first opening is the one for appending. It comes before the
      // title is asked for, which is why this case needs no keys.
      a.h.files.Fail(FileCall::Open, name, 1);
    }
    a.Run();
    EXPECT_EQ(a.status, ExitFailure) << name;
    EXPECT_EQ(a.h.Text(25),
              "Problem at line 3110 .  Contact program author with this error message.")
        << name;
    EXPECT_EQ(a.h.ReadFile(name), "OLD\r\n 010800\r\n") << name;
  }
}

TEST(AddNewTitle, AMissingCurrentFileGetsTheDiskPrompt) {
  AddRun a(CurrentIndex);
  a.h.Press(key::Return);  // retry: still missing
  bool promptedAgain = false;
  // One key has been taken, the Return at the first prompt. The retry found no file, so the same
  // prompt must stand there again.
  a.AtWait(1, [&] {
    promptedAgain = true;
    EXPECT_EQ(a.h.Text(25).substr(0, 20), "Problem with CURRFIL");
  });
  a.h.Press(key::Esc);
  a.Run();
  EXPECT_TRUE(promptedAgain);
  EXPECT_TRUE(a.h.returnedToMenu);
  // CURRFIL has to exist beforehand, unlike LIBFIL, which the first test starts without. Neither
  // the first attempt nor the retry may leave an empty file behind.
  EXPECT_FALSE(a.h.FileExists("CURRFIL"));
}

}  // namespace
}  // namespace kdl::test
