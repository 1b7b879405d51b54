// The screen writing rules that every layout relies on.
#include <gtest/gtest.h>

#include <string>

#include "platform/pure/TextScreen.h"

namespace kdl {
namespace {

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct CursorCase {
  const char* name;
  int row, col;        // where writing starts
  std::string text;    // one text item
  int endRow, endCol;  // where the cursor stands after it
};

TEST(TextScreen, TextItemsMoveTheCursorByTheWritingRules) {
  const CursorCase cases[] = {
      {"plain", 3, 10, "abc", 3, 13},
      {"ends exactly at column 80 moves on at once", 3, 78, "abc", 4, 1},
      {"does not fit: starts on the next row", 3, 79, "abc", 4, 4},
      {"longer than a row at column 1 wraps", 3, 1, std::string(85, 'x'), 4, 6},
      {"full row on row 24 scrolls", 24, 1, std::string(80, 'x'), 24, 1},
      {"full row on row 25 scrolls and stays on 24", 25, 1, std::string(80, 'x'), 24, 1},
      {"79 blanks on row 25 keep the cursor at column 80", 25, 1, std::string(79, ' '), 25, 80},
      {"empty item fits anywhere", 5, 80, "", 5, 80},
  };
  for (const auto& c : cases) {
    TextScreen s;
    s.Locate(c.row, c.col);
    s.Print(c.text);
    EXPECT_EQ(s.Row(), c.endRow) << c.name;
    EXPECT_EQ(s.Col(), c.endCol) << c.name;
  }
}

TEST(TextScreen, LineEndAfterAFullRowSkipsARow) {
  TextScreen s;
  s.Locate(2, 1);
  s.Print(std::string(80, 'a'));
  s.NewLine();
  s.Print("b");
  EXPECT_EQ(Trim(s.RowText(3)), "");
  EXPECT_EQ(Trim(s.RowText(4)), "b");
}

TEST(TextScreen, ScrollMovesRowsOneTo24UpAndLeavesRow25) {
  TextScreen s;
  s.SetColor(7, 1);
  s.Clear();
  for (int row = 1; row <= 25; ++row) {
    s.Locate(row, 1);
    s.PutChars("row" + std::to_string(row));
  }
  s.SetColor(14, 4);
  s.Locate(24, 5);
  s.NewLine();
  EXPECT_EQ(Trim(s.RowText(1)), "row2");
  EXPECT_EQ(Trim(s.RowText(23)), "row24");
  EXPECT_EQ(Trim(s.RowText(24)), "");
  EXPECT_EQ(s.At(24, 1).bg, 4);  // the new row is blank in the current background
  EXPECT_EQ(Trim(s.RowText(25)), "row25");
  EXPECT_EQ(s.Row(), 24);
  EXPECT_EQ(s.Col(), 1);

  s.Locate(25, 3);
  s.NewLine();  // a line end on row 25 scrolls too
  EXPECT_EQ(Trim(s.RowText(1)), "row3");
  EXPECT_EQ(Trim(s.RowText(25)), "row25");
  EXPECT_EQ(s.Row(), 24);
}

TEST(TextScreen, FitRuleAppliesToNumberFieldsAndNotToRawCharacters) {
  TextScreen s;
  s.Locate(1, 78);
  s.PrintNumber(123);  // " 123 " does not fit in columns 78 to 80
  EXPECT_EQ(Trim(s.RowText(1)), "");
  EXPECT_EQ(Trim(s.RowText(2)), " 123");
  EXPECT_EQ(s.Col(), 6);

  s.Locate(5, 79);
  s.PutChars("xyz");
  EXPECT_EQ(s.RowText(5).substr(78), "xy");
  EXPECT_EQ(Trim(s.RowText(6)), "z");
}

TEST(TextScreen, NumberFields) {
  const struct {
    long long n;
    const char* field;
  } cases[] = {{0, " 0 "},
               {200, " 200 "},
               {-7, "-7 "},
               {100000, " 100000 "},
               {9223372036854775807LL, " 9223372036854775807 "},
               {-9223372036854775807LL - 1, "-9223372036854775808 "}};
  for (const auto& c : cases) {
    EXPECT_EQ(NumberField(c.n), c.field) << c.n;
    EXPECT_EQ(NumberFieldText(c.n).View(), c.field) << c.n;
  }
}

TEST(TextScreen, TabWritesBlanksAndBreaksWhenPast) {
  TextScreen s;
  s.SetColor(7, 1);
  s.Clear();
  s.SetColor(15, 2);
  s.Locate(3, 5);
  s.Tab(10);
  EXPECT_EQ(s.Col(), 10);
  EXPECT_EQ(s.At(3, 7).bg, 2);  // blanks written in the current colours
  s.Tab(10);
  EXPECT_EQ(s.Row(), 3);  // already there: nothing
  s.Locate(3, 20);
  s.Tab(10);
  EXPECT_EQ(s.Row(), 4);
  EXPECT_EQ(s.Col(), 10);
}

TEST(TextScreen, ClearUsesTheCurrentColoursAndHomesTheCursor) {
  TextScreen s;
  s.SetColor(7, 1);
  s.Locate(10, 10);
  s.Clear();
  EXPECT_EQ(s.At(25, 80), (Cell{' ', 7, 1}));
  EXPECT_EQ(s.Row(), 1);
  EXPECT_EQ(s.Col(), 1);
}

TEST(TextScreen, ATextOverRowsAndAScrollKeepEveryCellsColours) {
  // A text of 83 characters from row 24, column 79 in one pair of colours: two characters on
  // row 24, then the screen scrolls, 80 on the new row 24 (and a scroll more after its last
  // column), one on the next; the rows blanked by the scrolls take the colours of that moment.
  TextScreen s;
  s.SetColor(3, 1);
  s.Clear();
  s.Locate(23, 1);
  s.PutChars("above");
  s.SetColor(14, 4);
  s.Locate(24, 79);
  std::string text = "xy";
  for (int i = 0; i < 80; ++i) text += static_cast<char>('a' + i % 26);
  text += "z";
  s.PutChars(text);
  s.SetColor(7, 0);
  s.Print("!");
  EXPECT_EQ(Trim(s.RowText(21)), "above");
  EXPECT_EQ(s.At(21, 1), (Cell{'a', 3, 1}));
  EXPECT_EQ(s.At(22, 79), (Cell{'x', 14, 4}));
  EXPECT_EQ(s.At(22, 80), (Cell{'y', 14, 4}));
  EXPECT_EQ(s.At(22, 1), (Cell{' ', 3, 1}));  // the first row 24, blank from the clearing
  EXPECT_EQ(s.RowText(23), text.substr(2, 80));
  EXPECT_EQ(s.At(23, 1), (Cell{'a', 14, 4}));
  EXPECT_EQ(s.At(23, 80), (Cell{'b', 14, 4}));
  EXPECT_EQ(s.At(24, 1), (Cell{'z', 14, 4}));
  EXPECT_EQ(s.At(24, 2), (Cell{'!', 7, 0}));
  EXPECT_EQ(s.At(24, 3), (Cell{' ', 14, 4}));  // the row blanked by the last scroll
}

TEST(TextScreen, CharactersCarryTheColoursTheyWereWrittenIn) {
  TextScreen s;
  s.SetColor(30, 1);
  s.Locate(25, 1);
  s.Print("A");
  s.SetColor(7, 1);
  s.Print("B");
  EXPECT_EQ(s.At(25, 1), (Cell{'A', 30, 1}));
  EXPECT_EQ(s.At(25, 2), (Cell{'B', 7, 1}));
}

}  // namespace
}  // namespace kdl
