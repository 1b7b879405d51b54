// The record counter on row 25, counting CURRFIL for Add new title, and the capacity stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/CountCurrentTitles.h"
#include "platform/files/Disk.h"
#include "recovery/CapacityStop.h"
#include "ui/RecordCounter.h"

namespace kdl::test {
namespace {

// Runs a counter display, a count of a title file and a stop that ends the program, then compares
// the screen, beeps and open files with what is expected. The counter is called directly with the
// harness's io, while the count and the stop go through Run, which gives back an exit status or
// nullopt. Files, failures and keys have to be set up before Run, because a prompt takes its
// answer from the queued keys. What a prompt shows is caught in onWait, as it is blanked later.
std::string ManyRecords(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += "TITLE " + std::to_string(i) + "\r\n 5120800\r\n";
  return bytes;
}

TEST(RecordCounter, WritesOnRow25AndLeavesCursorAndColours) {
  Harness h;
  h.screen.SetColor(14, 1);
  h.screen.Locate(10, 5);
  RecordCounter counter;
  counter.ShowLabel(h.io);
  for (int i = 0; i < 12; ++i) counter.Advance(h.io);
  // substr counts from 0, so this is columns 35 to 46: the label in 35 to 40, two blanks, then 12
  // in columns 43 and 44. The blanks after it belong to the number field.
  EXPECT_EQ(h.Row(25).substr(34, 12), "Record  12  ");
  // Label and digits keep colour 7 although 14 is current, and 14 must be current again
  // afterwards.
  EXPECT_EQ(h.At(25, 35).fg, 7);
  EXPECT_EQ(h.At(25, 43).fg, 7);
  EXPECT_EQ(h.screen.Row(), 10);
  EXPECT_EQ(h.screen.Col(), 5);
  EXPECT_EQ(h.screen.Foreground(), 14);
  counter.Erase(h.io);
  EXPECT_EQ(h.Text(25), "");
  EXPECT_EQ(h.screen.Row(), 10);
  EXPECT_EQ(h.screen.Col(), 5);
}

TEST(RecordCounter, CountsOnOverEveryNumberOfDigits) {
  // Row 25 from column 42 after each count: the number field and nothing left of a shorter
  // one. Counting on by one, across 9, 99 and 999; then a count set afresh, and counting on.
  Harness h;
  RecordCounter counter;
  // Columns 42 to 48: a leading blank, the digits, and enough room after them to show a digit left
  // over from an earlier number.
  auto field = [&] { return h.Row(25).substr(41, 7); };
  const struct {
    int count;
    const char* shown;
  } marks[] = {{1, " 1     "},    {9, " 9     "},    {10, " 10    "},
               {99, " 99    "},   {100, " 100   "},  {999, " 999   "},
               {1000, " 1000  "}, {1009, " 1009  "}, {1010, " 1010  "}};
  // Index of the next mark to meet. The marks have to stay in ascending order, since one that is
  // smaller than the current count would never match and would hold up those after it.
  size_t next = 0;
  for (int i = 1; i <= 1010; ++i) {
    counter.Advance(h.io);
    if (next < std::size(marks) && marks[next].count == i) {
      EXPECT_EQ(field(), marks[next].shown) << i;
      ++next;
    }
  }
  // Proves that no mark was passed over; without this, the checks in the loop could be skipped
  // silently.
  EXPECT_EQ(next, std::size(marks));
  // Setting count alone draws nothing, so the four digits of 1010 are erased before the count
  // starts again at 1.
  counter.count = 0;
  counter.Erase(h.io);
  counter.Advance(h.io);
  EXPECT_EQ(field(), " 1     ");
  counter.count = 41;
  counter.Show(h.io);
  EXPECT_EQ(field(), " 41    ");
  counter.Advance(h.io);
  EXPECT_EQ(field(), " 42    ");
}

struct CountCase {
  int records;
  int expected;
};

TEST(CountCurrentTitles, CountsEveryRecordAndLeavesTheFileOpen) {
  // An empty file counts as 0, and 201 shows that counting does not stop at the 200 titles named
  // in the capacity message.
  for (CountCase c : std::vector<CountCase>{{0, 0}, {1, 1}, {200, 200}, {201, 201}}) {
    Harness h;
    h.WriteFile("CURRFIL", ManyRecords(c.records));
    h.program.activeFile = TitleFile::Library;  // CURRFIL is counted whatever is active
    h.disk.Open(2, "WFL", OpenMode::Write);     // files left open are closed first
    // Starts at -1 because 0 is a valid result: a count that was never assigned would otherwise
    // pass the empty case.
    int count = -1;
    EXPECT_EQ(h.Run([&](Program& p, Platform& io) { count = CountCurrentTitles(p, io); }),
              std::nullopt);
    EXPECT_EQ(count, c.expected);
    EXPECT_EQ(h.Text(6), "                  Please wait.  Counting records in CURRFIL.");
    EXPECT_EQ(h.At(6, 19).fg, 31);
    EXPECT_EQ(h.Text(25), "");  // the counter is erased
    EXPECT_TRUE(h.disk.IsOpen(1));
    EXPECT_FALSE(h.disk.IsOpen(2));
    EXPECT_EQ(h.beeps(), 0);
  }
}

TEST(CountCurrentTitles, ReturnCountsAgainFromTheStart) {
  Harness h;
  h.WriteFile("CURRFIL", ManyRecords(3));
  // The first pass fails and the single queued Return starts a second one, which must give 3 and
  // prompt no more.
  h.files.Fail(FileCall::Read, "CURRFIL");
  h.Press(key::Return);
  std::vector<std::string> row25;
  h.console.onWait = [&](int) { row25.push_back(h.Text(25)); };
  int count = -1;
  h.Run([&](Program& p, Platform& io) { count = CountCurrentTitles(p, io); });
  EXPECT_EQ(count, 3);
  EXPECT_EQ(row25, std::vector<std::string>{
                       "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' "
                       "for menu"});
  EXPECT_EQ(h.beeps(), 1);
}

// The prompt blanks row 25: the count that starts again after Return stands behind its label.
TEST(CountCurrentTitles, ARetriedCountShowsItsLabelAgain) {
  Harness h;
  h.WriteFile("CURRFIL", ManyRecords(3));
  h.files.Fail(FileCall::Read, "CURRFIL");
  h.Press(key::Return);
  // Has to exist before Run, so that it sees the states the row passes through and not just the
  // last one.
  RowHistory row25(h, 25);
  h.Run([&](Program& p, Platform& io) { CountCurrentTitles(p, io); });
  const std::string label = Repeat(' ', 34) + "Record";  // rows are read trimmed
  EXPECT_TRUE(row25.Saw(label + "  3"));
  for (const std::string& state : row25.states) {
    // Blank rows and the prompt itself carry no label. Every other state must begin with it, so a
    // number drawn alone after the retry fails here.
    if (state.empty() || state.rfind("Problem with", 0) == 0) continue;
    EXPECT_EQ(state.substr(0, label.size()), label) << "row 25 showed '" << state << "'";
  }
}

TEST(CountCurrentTitles, MissingFilePromptsUntilItIsThereOrEsc) {
  Harness h;
  h.program.activeFile = TitleFile::Current;
  h.Press(key::Return).Press(key::Return).Press(key::Return);
  std::vector<std::string> row25;
  h.console.onWait = [&](int waits) {
    row25.push_back(h.Text(25));
    EXPECT_EQ(h.At(25, 1).fg, 30);
    // The file appears during the third prompt: the first two Returns find it still missing, and
    // the third counts its 2 records.
    if (waits == 2) h.WriteFile("CURRFIL", ManyRecords(2));  // the user puts the disk in
  };
  int count = -1;
  h.Run([&](Program& p, Platform& io) { count = CountCurrentTitles(p, io); });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(row25.size(), 3u);
  for (const std::string& text : row25) {
    EXPECT_EQ(text,
              "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");
  }
  EXPECT_EQ(h.beeps(), 3);

  Harness esc;
  esc.Press(key::Return).Press(key::Esc);
  // Leaving by Esc gives nullopt just as a finished count does, so returnedToMenu is what tells
  // the two apart.
  EXPECT_EQ(esc.Run([](Program& p, Platform& io) { CountCurrentTitles(p, io); }), std::nullopt);
  EXPECT_TRUE(esc.returnedToMenu);
  EXPECT_EQ(esc.beeps(), 2);
  EXPECT_EQ(esc.Text(25), "");  // the prompt is blanked
  EXPECT_EQ(esc.screen.Foreground(), 7);
}

// TWO has no data line, and each Return reads the same bytes again, so the failure comes back
// until Esc. Three keys answer three prompts, hence three beeps, and file 1 must not stay open.
TEST(CountCurrentTitles, FileEndingAfterATitleLinePromptsOnEveryReturn) {
  Harness h;
  h.WriteFile("CURRFIL", "ONE\r\n 1\r\nTWO\r\n");
  h.Press(key::Return).Press(key::Return).Press(key::Esc);
  h.Run([](Program& p, Platform& io) { CountCurrentTitles(p, io); });
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(h.beeps(), 3);
  EXPECT_FALSE(h.disk.IsOpen(1));
}

TEST(CapacityStop, MessageThenTheProgramEnds) {
  Harness h;
  h.screen.SetColor(7, 1);
  // Fills the rows beforehand so that clearing can be seen: 14 to 20 must lose their text, while
  // 13 and 21 on either side keep theirs.
  for (int row = 13; row <= 21; ++row) {
    h.screen.Locate(row, 1);
    h.screen.Print("row " + std::to_string(row));
  }
  h.disk.Open(1, "CURRFIL", OpenMode::Append);
  std::optional<int> status = h.Run([](Program& p, Platform& io) { CapacityStop(p, io); });
  EXPECT_EQ(status, ExitCapacity);
  EXPECT_FALSE(h.report.empty());
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_FALSE(h.disk.IsOpen(1));
  const std::vector<std::string> expected = {
      "row 13",
      "",
      "                 Your CURRFIL exceeds capacity ( 200 titles).",
      "",
      "  Contact program author with above error message and the desired capacity of",
      "  your CURRENT TITLES file for a modified program.  Returning to DOS now.",
      "",
      "",
      "row 21",
  };
  // Row 13 is entry 0, so row 15 is compared with entry 2, the capacity message.
  for (int row = 13; row <= 21; ++row) EXPECT_EQ(h.Text(row), expected[row - 13]) << row;
  EXPECT_EQ(h.At(15, 18).fg, 14);
  EXPECT_EQ(h.At(17, 3).fg, 14);
  EXPECT_EQ(h.At(18, 3).fg, 14);
  EXPECT_EQ(h.At(14, 1).bg, 1);
}

}  // namespace
}  // namespace kdl::test
