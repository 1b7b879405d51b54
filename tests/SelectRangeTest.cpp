// Select range of titles: the Y/N question, the three single-item entries with their quotes,
// blanks and "?Redo from start", the range kept and reset by the file choice.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "listing/SelectRange.h"
#include "ui/SingleItemEntry.h"

namespace kdl::test {
namespace {

struct ItemCase {
  const char* line;
  std::optional<std::string> item;  // nullopt: refused
};

TEST(SingleItem, BlanksQuotesAndCommas) {
  const ItemCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"STAR TREK", "STAR TREK"},
      {"  star trek   ", "star trek"},  // outer blanks dropped, inner kept
      {"\t \tM", "M"},                  // tabs before the item too
      {"M\t", "M\t"},                   // only blanks are dropped after it
      {"A,B", std::nullopt},            // a comma outside quotes
      {"A, ", std::nullopt},
      {",", std::nullopt},
      {"\"A,B\"", "A,B"},            // inside quotes a comma is text
      {"  \" X, Y \"  ", " X, Y "},  // and so are the outer blanks
      {"\"\"", ""},                  // an empty quoted item
      {"\"AB\"C", std::nullopt},     // something after the closing quote
      {"\"AB\" ,", std::nullopt},
      {"\"AB\"\"", std::nullopt},
      {"\"OPEN, END ", "OPEN, END "},  // a quote never closed runs to the end
      {"O\"NEIL", "O\"NEIL"},          // a quote inside an item is text
      {"X \"Y,Z\"", std::nullopt},     // the item does not start with the quote
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SingleItem(c.line), c.item) << "line '" << c.line << "'";
  }
}

// Select range run from the DISPLAY menu with the keys given.
struct RangeRun : Harness {
  std::optional<int> status;
  explicit RangeRun(const std::vector<std::string>& keys) {
    program.activeFile = TitleFile::Library;
    program.currentMenu = Menu::Display;
    program.currentItem = 1;
    program.rangeFirstTitle = "OLD";
    program.rangeLastTitle = "OLDER";
    program.rangeSearchTerm = "OLDEST";
    for (const auto& k : keys) Press(k);
    status = Run(SelectRange);
  }
};

// The keys of one typed line ended by Return.
std::vector<std::string> Line(std::string_view text) {
  std::vector<std::string> keys;
  for (char c : text) keys.push_back(std::string(1, c));
  keys.push_back(key::Return);
  return keys;
}

std::vector<std::string> Keys(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SelectRange, AllTitlesAsksOnlyForTheSearchTerm) {
  RangeRun h(Keys({{"y"}, Line("trek")}));
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.screen.RowText(2).substr(49, 20), "OPERATION:  LISTING ");
  EXPECT_EQ(h.Text(8), "  Include ALL TITLES in range? (Enter Y or N): Y");
  EXPECT_EQ(h.Text(10), "");
  EXPECT_EQ(h.Text(14), "");
  // The prompt of 81 characters runs on to row 19; the entry starts at column 4.
  EXPECT_EQ(h.Text(18), "  Enter SEARCH TERM for output or 'RETURN' for all titles in range:");
  EXPECT_EQ(h.Row(18).size(), 80u);
  EXPECT_EQ(h.Text(19), "   trek");
  EXPECT_EQ(h.program.rangeFirstTitle, " ");
  EXPECT_EQ(h.program.rangeLastTitle, "~");
  EXPECT_EQ(h.program.rangeSearchTerm, "TREK");
  EXPECT_EQ(h.program.currentItem, 2);
  EXPECT_EQ(h.beeps(), 0);
}

TEST(SelectRange, OtherKeysAreRefusedUntilYOrN) {
  RangeRun h(Keys({{"x", key::Return, key::Up, "N"}, Line("m"), Line("p"), Line("")}));
  EXPECT_EQ(h.beeps(), 3);
  EXPECT_EQ(h.Text(8), "  Include ALL TITLES in range? (Enter Y or N): N");
  EXPECT_EQ(h.Text(10),
            "  Enter FIRST TITLE of range to be displayed or 'RETURN' for top of file:");
  EXPECT_EQ(h.Text(11), "    m");  // the prompt's last four blanks, then the entry at column 5
  EXPECT_EQ(h.Text(14),
            "  Enter LAST TITLE of range to be displayed or 'RETURN' for bottom of file:");
  EXPECT_EQ(h.Text(15), "    p");
  EXPECT_EQ(h.program.rangeFirstTitle, "M");
  EXPECT_EQ(h.program.rangeLastTitle, "P");
  EXPECT_EQ(h.program.rangeSearchTerm, "");
}

TEST(SelectRange, EmptyEntriesGiveTheDefaults) {
  RangeRun h(Keys({{"n"}, Line(""), Line("   "), Line("")}));
  EXPECT_EQ(h.program.rangeFirstTitle, " ");
  EXPECT_EQ(h.program.rangeLastTitle, "~");
  EXPECT_EQ(h.program.rangeSearchTerm, "");
  EXPECT_EQ(h.program.currentItem, 2);
}

TEST(SelectRange, BlanksAroundAnEntryAreDroppedAndTheRestIsUpperCased) {
  RangeRun h(Keys({{"N"}, Line("  star wars  "), Line("\"  zz \""), Line(" \xE9t\xE9 ")}));
  EXPECT_EQ(h.program.rangeFirstTitle, "STAR WARS");
  EXPECT_EQ(h.program.rangeLastTitle, "  ZZ ");
  EXPECT_EQ(h.program.rangeSearchTerm, "\xE9T\xE9");  // only a to z change
}

TEST(SelectRange, EntriesAreCutTo72Characters) {
  const std::string long80 = Repeat('a', 70) + "bcdefghijk";
  RangeRun h(Keys({{"N"}, Line(long80), Line(""), Line(long80)}));
  EXPECT_EQ(h.program.rangeFirstTitle, Repeat('A', 70) + "BC");
  EXPECT_EQ(h.program.rangeSearchTerm, Repeat('A', 70) + "BC");
}

TEST(SelectRange, ACommaOutsideQuotesIsRefusedWithRedoFromStart) {
  RangeRun h(Keys({{"N"}, Line("a,b"), Line("\"a,b\""), Line(""), Line("")}));
  EXPECT_EQ(h.Text(11), "    a,b");
  EXPECT_EQ(h.Text(12), "?Redo from start");
  // The prompt again from column 1 of the next row: 80 characters there, 2 on row 14, where
  // the entry begins at column 3 (the LAST TITLE prompt is then written over it at column 3).
  EXPECT_EQ(h.Text(13), "Enter FIRST TITLE of range to be displayed or 'RETURN' for top of file:");
  EXPECT_EQ(h.program.rangeFirstTitle, "A,B");
  EXPECT_EQ(h.program.rangeLastTitle, "~");

  RangeRun late(Keys({{"Y"}, Line("\"x\" y"), Line("x")}));
  EXPECT_EQ(late.Text(20), "?Redo from start");
  EXPECT_EQ(late.Text(21), "Enter SEARCH TERM for output or 'RETURN' for all titles in range:");
  EXPECT_EQ(late.Text(22), " x");  // the prompt's last blank, then the entry
  EXPECT_EQ(late.program.rangeSearchTerm, "X");
}

// The whole program: a range chosen once serves every listing until a file is chosen again.
TEST(SelectRange, RangeIsKeptAcrossListingsAndResetByChoosingAFile) {
  Harness h;
  h.WriteFile("LIBFIL", Records({{"ALIEN", ""}, {"MASH", ""}, {"ZORRO", ""}}));
  h.PassOpening();
  h.Press(key::Down).Press(key::Return);                   // Use LIBRARY file
  h.Press(key::Left).Press(key::Left).Press(key::Return);  // DISPLAY, Select range of titles
  h.Press("n");
  for (const auto& k : Keys({Line("b"), Line("n"), Line("")})) h.Press(k);
  std::vector<std::string> firstListing, secondListing;
  h.console.onWait = [&](int) {
    if (h.Text(6).find("A total of") == std::string::npos) return;
    (firstListing.empty() ? firstListing : secondListing) = {h.Text(3), h.Text(4), h.Text(6)};
  };
  h.Press(key::Return).Press(" ");  // List (monitor), then the key after the total line
  h.Press(key::Return).Press(" ");  // and again
  h.Press(key::Right).Press(key::Down).Press(key::Return);  // SETUP, Use LIBRARY file again
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  const std::vector<std::string> onlyMash = {"  MASH", "", "  A total of  1  titles were printed."};
  EXPECT_EQ(firstListing, onlyMash);
  EXPECT_EQ(secondListing, onlyMash);
  EXPECT_EQ(h.program.rangeFirstTitle, " ");
  EXPECT_EQ(h.program.rangeLastTitle, "~");
  EXPECT_EQ(h.program.rangeSearchTerm, "");
}

}  // namespace
}  // namespace kdl::test
