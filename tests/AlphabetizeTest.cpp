// Alphabetize file: the letter buckets and groups, the exchange sort with its dots, CURRFIL in
// one piece and LIBFIL group by group through WFL, the titles outside the letters, the stops,
// and the failures on the way, which leave the active file as it was.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/Alphabetize.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

using Recs = std::vector<std::pair<std::string, std::string>>;

TEST(LetterBucket, EveryCharacterUpToALetterCountsForIt) {
  const std::pair<unsigned char, int> cases[] = {
      {' ', 0}, {'\x01', 0}, {'!', 0},  {'/', 0},  {'0', 0},  {'9', 0},  {'@', 0},   {'A', 0},
      {'B', 1}, {'M', 12},   {'Z', 25}, {'[', -1}, {'a', -1}, {'~', -1}, {0x8E, -1}, {0xFF, -1},
  };
  for (const auto& [initial, bucket] : cases) {
    EXPECT_EQ(LetterBucketOf(initial), bucket) << "character " << int(initial);
  }
  TitleCounts counts;
  for (const char* title : {"1941", "ALIEN", "", " X", "BETA", "ZORRO", "zorro"}) {
    counts.Count(title);
  }
  EXPECT_EQ(counts.LetterBucket(0), 3);  // 1941, ALIEN, " X"; the empty title is not counted
  EXPECT_EQ(counts.LetterBucket(1), 1);
  EXPECT_EQ(counts.LetterBucket(25), 1);
  EXPECT_EQ(counts.byInitial['z'], 1);
}

struct GroupCase {
  const char* name;
  std::vector<std::pair<unsigned char, long long>> titles;  // initial character, how many
  std::vector<LetterGroup> groups;
};

TEST(LetterGroups, LettersAreTakenWhileTheGroupHoldsAtMost300) {
  const GroupCase cases[] = {
      {"A to M 290, N 20, O to Z 150: two groups",
       {{'A', 100}, {'M', 190}, {'N', 20}, {'O', 50}, {'Z', 100}},
       {{-1, 'M', 290}, {'M', 255, 170}}},
      {"a bucket of 300 shares its group with the empty bucket after it",
       {{'A', 300}, {'C', 5}},
       {{-1, 'B', 300}, {'B', 255, 5}}},
      {"the first group reaches below A", {{' ', 2}, {'/', 1}, {'5', 3}, {'B', 1}}, {{-1, 255, 7}}},
      {"characters above Z form groups after the letters",
       {{'Z', 200}, {'a', 150}, {'z', 100}},
       {{-1, '`', 200}, {'`', 255, 250}}},
      {"each character above Z is a unit of its own",
       {{'a', 200}, {'b', 200}, {0x8E, 300}},
       {{-1, 'a', 200}, {'a', 0x8D, 200}, {0x8D, 255, 300}}},
      {"an empty file has no group", {}, {}},
  };
  for (const auto& c : cases) {
    TitleCounts counts;
    for (const auto& [initial, n] : c.titles) counts.byInitial[initial] += n;
    const std::vector<LetterGroup> groups = FormLetterGroups(GroupUnits(counts));
    ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].lower, c.groups[i].lower) << c.name << " group " << i;
      EXPECT_EQ(groups[i].upper, c.groups[i].upper) << c.name << " group " << i;
      EXPECT_EQ(groups[i].size, c.groups[i].size) << c.name << " group " << i;
    }
  }
  const LetterGroup second{'M', 'Z', 0};
  EXPECT_FALSE(second.Holds("MASH"));
  EXPECT_TRUE(second.Holds("N"));
  EXPECT_TRUE(second.Holds("ZORRO"));
  EXPECT_FALSE(second.Holds("["));
  EXPECT_FALSE(LetterGroup{}.Holds(""));
  EXPECT_TRUE(LetterGroup{}.Holds("\x01"));
}

std::vector<TitleRecord> RecordsOf(const Recs& recs) {
  std::vector<TitleRecord> out;
  for (const auto& [t, d] : recs) out.push_back({t, d});
  return out;
}

TEST(ExchangeSort, PlacesChangedByTheExchangeProcedure) {
  // i = 1: B/1 against B/2 (equal, stays), then against A (before it): they change places.
  std::vector<TitleRecord> equal = RecordsOf({{"B", "1"}, {"B", "2"}, {"A", ""}});
  ExchangeSort(equal, [] {});
  EXPECT_EQ(equal, RecordsOf({{"A", ""}, {"B", "2"}, {"B", "1"}}));

  // Equal titles keep their order: only C against B/3 changes places. Were equal titles
  // exchanged too, B/1 and B/2 would change places, then B/2 and B/3, and the run would end
  // B/3, B/2, B/1, C.
  std::vector<TitleRecord> keptOrder = RecordsOf({{"B", "1"}, {"B", "2"}, {"C", ""}, {"B", "3"}});
  ExchangeSort(keptOrder, [] {});
  EXPECT_EQ(keptOrder, RecordsOf({{"B", "1"}, {"B", "2"}, {"B", "3"}, {"C", ""}}));

  std::vector<TitleRecord> withEmpty = RecordsOf({{"C", "c"}, {"", "e"}, {"A", "a"}, {"AB", ""}});
  ExchangeSort(withEmpty, [] {});
  EXPECT_EQ(withEmpty, RecordsOf({{"A", "a"}, {"", "e"}, {"AB", ""}, {"C", "c"}}));

  std::vector<TitleRecord> bytes = RecordsOf({{"\x8E", ""}, {"a", ""}, {"Z", ""}, {"1", ""}});
  ExchangeSort(bytes, [] {});
  EXPECT_EQ(bytes, RecordsOf({{"1", ""}, {"Z", ""}, {"a", ""}, {"\x8E", ""}}));
}

TEST(ExchangeSort, ADotAfterEveryFortiethPosition) {
  const std::pair<int, int> cases[] = {{0, 0},  {1, 0},  {40, 0}, {41, 1},
                                       {80, 1}, {81, 2}, {300, 7}};
  for (const auto& [n, dots] : cases) {
    std::vector<TitleRecord> records(static_cast<size_t>(n), TitleRecord{"T", ""});
    int written = 0;
    ExchangeSort(records, [&] { ++written; });
    EXPECT_EQ(written, dots) << n << " records";
  }
  std::vector<TitleRecord> emptyFortieth(41, TitleRecord{"T", ""});
  emptyFortieth[39].title.clear();
  int written = 0;
  ExchangeSort(emptyFortieth, [&] { ++written; });
  EXPECT_EQ(written, 0);  // position 40 is passed over with its empty title
}

// Alphabetize run on a prepared active file.
struct AlphaRun : Harness {
  std::optional<int> status;
  AlphaRun(const std::string& file, const std::string& bytes) {
    program.activeFile = file == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    program.currentMenu = Menu::Modify;
    program.currentItem = 2;
    WriteFile(file, bytes);
    WriteFile("WFL", Records({{"OLD", "work"}}));
  }
  AlphaRun(const std::string& file, const Recs& records) : AlphaRun(file, Records(records)) {}
  void Go() { status = Run(AlphabetizeFile); }
};

TEST(AlphabetizeFile, ZorroAlienMashAnd1941) {
  const Recs input = {{"ZORRO", "masked"}, {"ALIEN", " 5120800"}, {"MASH", ""}, {"1941", "war"}};
  const std::string sorted =
      Records({{"1941", "war"}, {"ALIEN", " 5120800"}, {"MASH", ""}, {"ZORRO", "masked"}});
  for (const std::string file : {"LIBFIL", "CURRFIL"}) {
    AlphaRun h(file, input);
    h.Press(" ");
    h.Go();
    EXPECT_EQ(h.status, std::nullopt) << file;
    EXPECT_EQ(h.ReadFile(file), sorted) << file;
    EXPECT_EQ(h.ReadFile("WFL"), file == "LIBFIL" ? sorted : "") << file;
    EXPECT_EQ(h.screen.RowText(2).substr(49, 21), "OPERATION:  ALPHABET ");
    EXPECT_EQ(h.Text(10), Repeat(' ', 31) + file + " alphabetized.");
    EXPECT_EQ(h.Text(11), "");
    EXPECT_EQ(h.Text(12), Repeat(' ', 26) + "Press any key to return to menu.");
    EXPECT_EQ(h.At(10, 32), (Cell{static_cast<unsigned char>(file[0]), 15, 1}));
    EXPECT_EQ(h.At(12, 27), (Cell{'P', 15, 1}));
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.console.Pending(), 0u);
    EXPECT_EQ(h.program.currentItem, 2);
    EXPECT_FALSE(h.disk.IsOpen(1));
    EXPECT_FALSE(h.FileExists(file + ".new"));
  }
}

TEST(AlphabetizeFile, EqualTitlesKeptEmptyTitlesDroppedEmptyFileStaysEmpty) {
  for (const std::string file : {"LIBFIL", "CURRFIL"}) {
    AlphaRun equal(file, {{"B", " first"}, {"", "orphan data"}, {"B", " second"}, {"A", ""}});
    equal.Press(" ");
    equal.Go();
    EXPECT_EQ(equal.ReadFile(file), Records({{"A", ""}, {"B", " second"}, {"B", " first"}}))
        << file;

    // The first of equal titles stays first (the schedule shows a title's first note).
    AlphaRun kept(file, {{"B", " 1"}, {"B", " 2"}, {"C", " c"}, {"B", " 3"}});
    kept.Press(" ");
    kept.Go();
    EXPECT_EQ(kept.ReadFile(file), Records({{"B", " 1"}, {"B", " 2"}, {"B", " 3"}, {"C", " c"}}))
        << file;

    AlphaRun empty(file, "");
    empty.Press(" ");
    empty.Go();
    EXPECT_EQ(empty.status, std::nullopt);
    EXPECT_EQ(empty.ReadFile(file), "") << file;
    EXPECT_EQ(empty.ReadFile("WFL"), "") << file;
    EXPECT_EQ(empty.Text(10), Repeat(' ', 31) + file + " alphabetized.");
  }
}

// The titles the letter groups do not provide for: below "0" and above "Z" in LIBFIL, below
// "!" and above "~" in CURRFIL. Every one is kept, in byte order with the rest.
TEST(AlphabetizeFile, TitlesOutsideTheLettersAreSortedInByteOrder) {
  const Recs input = {{"zebra", "z"},
                      {"~TILDE", "t"},
                      {"\x8E"
                       "BERG",
                       "e"},
                      {"ZULU", "u"},
                      {" SPACE", "s"},
                      {"/SLASH", "/"},
                      {"!BANG", "!"},
                      {"9 TO 5", "9"},
                      {"ABC", "a"},
                      {"[BRACKET", "["},
                      {"\x01"
                       "CTRL",
                       "c"},
                      {"\xFF", "ff"}};
  const std::string sorted = Records({{"\x01"
                                       "CTRL",
                                       "c"},
                                      {" SPACE", "s"},
                                      {"!BANG", "!"},
                                      {"/SLASH", "/"},
                                      {"9 TO 5", "9"},
                                      {"ABC", "a"},
                                      {"ZULU", "u"},
                                      {"[BRACKET", "["},
                                      {"zebra", "z"},
                                      {"~TILDE", "t"},
                                      {"\x8E"
                                       "BERG",
                                       "e"},
                                      {"\xFF", "ff"}});
  for (const std::string file : {"LIBFIL", "CURRFIL"}) {
    AlphaRun h(file, input);
    h.Press(" ");
    h.Go();
    EXPECT_EQ(h.ReadFile(file), sorted) << file;
  }
}

// Titles made in sorted order: the letter, then a three-digit number.
std::vector<std::string> Titles(char letter, int n) {
  std::vector<std::string> titles;
  for (int i = 0; i < n; ++i) {
    std::string number = std::to_string(1000 + i).substr(1);
    titles.push_back(std::string(1, letter) + number);
  }
  return titles;
}

// The records of the titles written in an order far from sorted: the last title of every list
// first, round and round.
std::string Scrambled(const std::vector<std::vector<std::string>>& lists) {
  std::string bytes;
  size_t longest = 0;
  for (const auto& list : lists) longest = std::max(longest, list.size());
  for (size_t i = 0; i < longest; ++i) {
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
      if (i < list->size()) {
        const std::string& t = (*list)[list->size() - 1 - i];
        bytes += t + "\r\n" + "data of " + t + "\r\n";
      }
    }
  }
  return bytes;
}

std::string InOrder(const std::vector<std::vector<std::string>>& lists) {
  std::string bytes;
  for (const auto& list : lists) {
    for (const auto& t : list) bytes += t + "\r\n" + "data of " + t + "\r\n";
  }
  return bytes;
}

TEST(AlphabetizeFile, TwoGroupLibraryThroughWfl) {
  // A to M 290 (digits counted with A), N 20, O to Z 150.
  const std::vector<std::vector<std::string>> lists = {
      Titles('0', 10), Titles('A', 100), Titles('G', 80), Titles('M', 100),
      Titles('N', 20), Titles('O', 50),  Titles('Z', 100)};
  AlphaRun h("LIBFIL", Scrambled(lists));
  h.Press(" ");
  h.Go();
  EXPECT_EQ(h.ReadFile("LIBFIL"), InOrder(lists));
  EXPECT_EQ(h.ReadFile("WFL"), InOrder(lists));
  // One reading to count and one for each of the two groups.
  EXPECT_EQ(h.files.Calls(FileCall::Open, "LIBFIL"), 3);
  EXPECT_EQ(h.Text(10), Repeat(' ', 31) + "LIBFIL alphabetized.");
}

TEST(AlphabetizeFile, EqualTitlesKeepTheirOrderInALaterLibraryGroup) {
  // A 298, then B and C: 301 together, so B and C form the second group.
  const std::string as = InOrder({Titles('A', 298)});
  AlphaRun h("LIBFIL", as + Records({{"B", " 1"}, {"B", " 2"}, {"C", " c"}, {"B", " 3"}}));
  h.Press(" ");
  h.Go();
  EXPECT_EQ(h.status, std::nullopt);
  const std::string sorted = as + Records({{"B", " 1"}, {"B", " 2"}, {"B", " 3"}, {"C", " c"}});
  EXPECT_EQ(h.ReadFile("LIBFIL"), sorted);
  EXPECT_EQ(h.files.Calls(FileCall::Open, "LIBFIL"), 3);  // the count and two groups
}

TEST(AlphabetizeFile, ABucketOf300IsSortedAndOneOf301StopsTheRun) {
  const std::vector<std::vector<std::string>> lists = {Titles('A', 1), Titles('B', 300),
                                                       Titles('C', 1)};
  AlphaRun fits("LIBFIL", Scrambled(lists));
  fits.Press(" ");
  fits.Go();
  EXPECT_EQ(fits.ReadFile("LIBFIL"), InOrder(lists));
  EXPECT_EQ(fits.files.Calls(FileCall::Open, "LIBFIL"), 4);  // groups A, B, C

  const std::string over = Scrambled({Titles('A', 1), Titles('B', 301)});
  AlphaRun h("LIBFIL", over);
  h.Press(" ");
  h.Go();
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.ReadFile("LIBFIL"), over);
  EXPECT_EQ(h.ReadFile("WFL"), "");  // emptied at the start, nothing else written
  // Written from column 21 over the wait message, whose first letter stays at column 20.
  EXPECT_EQ(h.Text(10), Repeat(' ', 19) + "PToo many titles starting with B ( 301 ).");
  EXPECT_EQ(h.Text(11), "        Contact program author with this error message.  Press any key.");
  EXPECT_EQ(h.At(10, 21), (Cell{'T', 15, 1}));
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_EQ(h.console.Pending(), 0u);
  EXPECT_EQ(h.files.Calls(FileCall::Open, "LIBFIL"), 1);

  AlphaRun lower("LIBFIL", Scrambled({Titles('a', 301)}));
  lower.Press(" ");
  lower.Go();
  EXPECT_EQ(lower.Text(10), Repeat(' ', 19) + "PToo many titles starting with a ( 301 ).");
}

TEST(AlphabetizeFile, CurrentTitlesAbove200StopTheProgramUnchanged) {
  const std::vector<std::vector<std::string>> lists = {Titles('A', 201)};
  AlphaRun h("CURRFIL", Scrambled(lists));
  h.Press(" ");
  h.Go();
  EXPECT_EQ(h.status, ExitCapacity);
  EXPECT_EQ(h.ReadFile("CURRFIL"), Scrambled(lists));
  EXPECT_EQ(h.Text(15), Repeat(' ', 17) + "Your CURRFIL exceeds capacity ( 200 titles).");

  // 200 titles and an empty one: the empty title is not collected, and is dropped.
  std::string bytes = Scrambled({Titles('A', 200)}) + Records({{"", "no title"}});
  AlphaRun full("CURRFIL", bytes);
  full.Press(" ");
  full.Go();
  EXPECT_EQ(full.status, std::nullopt);
  EXPECT_EQ(full.ReadFile("CURRFIL"), InOrder({Titles('A', 200)}));
}

// The largest library the letter rule allows: 300 titles in each bucket. Its dots run over
// rows 10, 11 and 12 and are all removed at the end.
TEST(AlphabetizeFile, TheLargestLibraryAndItsDots) {
  std::vector<std::vector<std::string>> lists;
  for (char letter = 'A'; letter <= 'Z'; ++letter) lists.push_back(Titles(letter, 300));
  AlphaRun h("LIBFIL", Scrambled(lists));
  h.Press(" ");
  h.Go();
  EXPECT_EQ(h.ReadFile("LIBFIL"), InOrder(lists));
  EXPECT_EQ(h.files.Calls(FileCall::Open, "LIBFIL"), 27);
  EXPECT_EQ(h.Text(10), Repeat(' ', 31) + "LIBFIL alphabetized.");
  EXPECT_EQ(h.Text(11), "");
  EXPECT_EQ(h.Text(12), Repeat(' ', 26) + "Press any key to return to menu.");
  EXPECT_EQ(h.Text(13), "");
}

TEST(AlphabetizeFile, RetryAtTheFinalCopyKeepsTheDotsInPlace) {
  const std::vector<std::vector<std::string>> lists = {Titles('A', 81)};
  AlphaRun h("LIBFIL", Scrambled(lists));
  h.files.Fail(FileCall::Open, "WFL", 3);  // emptied, appended to, then opened for the copy
  std::vector<std::string> atPrompt;
  std::vector<Cell> cells;
  h.console.onWait = [&](int taken) {
    if (taken != 0) return;
    atPrompt = {h.Text(10), h.Text(25)};
    cells = {h.At(10, 20), h.At(10, 57), h.At(10, 58)};
  };
  h.Press(key::Return).Press(" ");
  h.Go();
  EXPECT_EQ(
      atPrompt,
      (std::vector<std::string>{
          Repeat(' ', 19) + "Please wait.  Alphabetizing LIBFIL..." + "..",  // two dots for 81
          "Problem with WFL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"}));
  EXPECT_EQ(atPrompt[0].size(), 58u);
  EXPECT_EQ(cells, (std::vector<Cell>{{'P', 31, 1}, {'.', 31, 1}, {'.', 31, 1}}));
  EXPECT_EQ(h.ReadFile("LIBFIL"), InOrder(lists));
  EXPECT_EQ(h.Text(10), Repeat(' ', 31) + "LIBFIL alphabetized.");
  EXPECT_EQ(h.Text(25), "");
  EXPECT_EQ(h.beeps(), 2);
}

TEST(AlphabetizeFile, EscAtTheFinalCopyLeavesLibfilAsItWas) {
  const std::string before = Scrambled({Titles('B', 5), Titles('A', 5)});
  AlphaRun h("LIBFIL", before);
  h.files.Fail(FileCall::Write, ReplacementName("LIBFIL"));
  std::string prompt;
  h.console.onWait = [&](int taken) {
    if (taken == 0) prompt = h.Text(25);
  };
  h.Press(key::Esc);
  h.Go();
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(prompt,
            "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");
  EXPECT_EQ(h.ReadFile("LIBFIL"), before);
  EXPECT_EQ(h.ReadFile("WFL"), InOrder({Titles('A', 5), Titles('B', 5)}));
  EXPECT_FALSE(h.FileExists("LIBFIL.new"));
}

// The alphabetizer reads (and appends to) a file on channel 1 and rewrites one on channel 2: in
// the final copy WFL is read on 1 while LIBFIL is written on 2.
TEST(AlphabetizeFile, FinalCopyReadsWflOnChannel1AndWritesLibfilOnChannel2) {
  AlphaRun h("LIBFIL", Scrambled({Titles('B', 2), Titles('A', 2)}));
  h.files.Fail(FileCall::Write, ReplacementName("LIBFIL"));
  // Open for reading: whether it is at its end; open for writing: nothing.
  auto readerAtEnd = [&](int channel) -> std::optional<bool> {
    try {
      return h.disk.AtEnd(channel);
    } catch (const DiskFailure&) {
      return std::nullopt;
    }
  };
  bool wflReadOn1 = false, libfilWrittenOn2 = false;
  h.console.onWait = [&](int taken) {
    if (taken != 0) return;
    wflReadOn1 = readerAtEnd(1) == std::optional<bool>(true);  // WFL, read to its end
    libfilWrittenOn2 = h.disk.IsOpen(2) && !readerAtEnd(2);
  };
  h.Press(key::Return).Press(" ");
  h.Go();
  EXPECT_TRUE(wflReadOn1);
  EXPECT_TRUE(libfilWrittenOn2);
  EXPECT_EQ(h.ReadFile("LIBFIL"), InOrder({Titles('A', 2), Titles('B', 2)}));
}

TEST(AlphabetizeFile, ReadFailureDuringAPassNamesTheActiveFile) {
  const std::vector<std::vector<std::string>> lists = {Titles('A', 3), Titles('B', 3)};
  AlphaRun h("CURRFIL", Scrambled(lists));
  h.files.FailReadAt("CURRFIL", 30);
  std::string prompt;
  h.console.onWait = [&](int taken) {
    if (taken != 0) return;
    prompt = h.Text(25);
    h.files.Release();
  };
  h.Press(key::Return).Press(" ");
  h.Go();
  EXPECT_EQ(prompt,
            "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");
  EXPECT_EQ(h.ReadFile("CURRFIL"), InOrder(lists));
}

// The final write of CURRFIL and the opening of LIBFIL for counting get the disk prompt like
// every other step of a rewrite (they used to end the program): Esc goes back to the menu with
// the file unchanged; Return, once the cause is put right, carries the run through.
TEST(AlphabetizeFile, FinalWriteAndCountingOpenGetTheDiskPrompt) {
  const std::vector<std::vector<std::string>> lists = {Titles('B', 3), Titles('A', 3)};
  const std::string before = Scrambled(lists);
  struct Case {
    const char* what;
    std::string file;
    std::function<void(AlphaRun&)> fault;
  };
  const std::vector<Case> cases = {
      {"write of the sorted CURRFIL", "CURRFIL",
       [](AlphaRun& h) { h.files.Fail(FileCall::Write, ReplacementName("CURRFIL")); }},
      {"CURRFIL flushed to the disk", "CURRFIL",
       [](AlphaRun& h) { h.files.Fail(FileCall::Sync, ReplacementName("CURRFIL")); }},
      {"LIBFIL opened for counting", "LIBFIL",
       [](AlphaRun& h) { h.files.Fail(FileCall::Open, "LIBFIL"); }},
  };
  for (const Case& c : cases) {
    for (const std::string& answer : {key::Esc, key::Return}) {
      AlphaRun h(c.file, before);
      c.fault(h);
      std::string prompt;
      h.console.onWait = [&](int taken) {
        if (taken != 0) return;
        prompt = h.Text(25);
        h.files.Release();
      };
      h.Press(answer).Press(" ");
      h.Go();
      EXPECT_EQ(h.status, std::nullopt) << c.what;
      EXPECT_EQ(prompt, "Problem with " + c.file +
                            ". Check disk/drive; hit 'Return' to retry or 'Esc' for menu")
          << c.what;
      const bool esc = answer == key::Esc;
      EXPECT_EQ(h.returnedToMenu, esc) << c.what;
      EXPECT_EQ(h.ReadFile(c.file), esc ? before : InOrder({Titles('A', 3), Titles('B', 3)}))
          << c.what;
      EXPECT_FALSE(h.FileExists(c.file + ".new")) << c.what;
    }
  }
}

}  // namespace
}  // namespace kdl::test
