// The menu bar: layout, colours, moves with their wraps and refusals, the file choice, Quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MenuBar.h"
#include "harness/Harness.h"

namespace kdl::test {
namespace {

// An 80-column row made of pieces placed at columns, blanks elsewhere (UTF-8 pieces allowed,
// each character one column).
std::string RowOf(std::vector<std::pair<int, std::u32string>> pieces) {
  // Columns in the pieces are 1-based as on the screen, hence col - 1. Replacing as many
  // characters as the text has keeps the row at 80 as long as a piece ends by column 80: {2, "
  // TELEMINDER "} fills columns 2 to 13. A later piece overwrites an earlier one where they
  // overlap.
  std::u32string row(80, U' ');
  for (auto& [col, text] : pieces) row.replace(col - 1, text.size(), text);
  std::string out;
  // The row is built in code points, so that one element is one column, and turned into UTF-8 only
  // here. The three-byte form serves the frame characters: U+2550 becomes E2 95 90. There is no
  // four-byte form, so pieces must stay below U+10000.
  for (char32_t c : row) {
    std::string one;
    if (c < 0x80) {
      one = static_cast<char>(c);
    } else if (c < 0x800) {
      one = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      one = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))};
    }
    out += one;
  }
  return out;
}

// The parentheses in the body matter: braces would select the constructor that takes a list of
// characters instead of a count and a character.
std::u32string Times(char32_t c, size_t n) {
  return std::u32string(n, c);
}

// The program at the menu with the given keys pressed after the opening screens.
struct AtMenu : Harness {
  // The whole run happens in the constructor, so a test sees the state and screen left when the
  // run stopped. The keys must be queued before RunProgram, which returns ScriptEnded when they
  // run out and ExitQuit when Quit was chosen.
  explicit AtMenu(const std::vector<std::string>& keys = {}, char monitor = 'C') {
    PassOpening(monitor);
    for (const auto& k : keys) Press(k);
    status = RunProgram();
  }
  int status;
};

TEST(MenuBar, FirstMenuScreenIsLaidOutAsDescribed) {
  AtMenu h;
  EXPECT_EQ(h.status, ScriptEnded);
  EXPECT_EQ(h.Row(1), RowOf({{1, U"╒" + Times(U'═', 78) + U"╕"}}));
  // The label fills columns 50 to 60, so the operation's name starts at 61. The name and its three
  // blocks take 12 columns and end at column 72, the cell checked for 0xDB below.
  EXPECT_EQ(h.Row(2), RowOf({{1, U"│"},
                             {2, U" TELEMINDER "},
                             {50, U"OPERATION: "},
                             {61, U"  SETUP  ███"},
                             {80, U"│"}}));
  EXPECT_EQ(h.Row(3), RowOf({{1, U"│"}, {80, U"│"}}));  // no file chosen: no USING line
  EXPECT_EQ(h.Row(4), RowOf({{1, U"└" + Times(U'─', 78) + U"┘"}}));
  // The headings stand 23 columns apart, so menu m starts at column 23 * m - 22: 1, 24, 47 and 70.
  EXPECT_EQ(h.Row(6),
            RowOf({{1, U" SETUP "}, {24, U" EDIT "}, {47, U" MODIFY "}, {70, U" DISPLAY "}}));
  EXPECT_EQ(h.Row(9), RowOf({{25, U"╔" + Times(U'═', 28) + U"╗"}}));
  EXPECT_EQ(h.Row(10), RowOf({{25, U"║"}, {54, U"║"}}));
  // Item i stands on row 9 + 2 * i, and its 25 characters fill columns 27 to 51. The highlight
  // covers the padding too, which is why the colour checks below look at both ends.
  EXPECT_EQ(h.Row(11), RowOf({{25, U"║"}, {27, U" Use CURRENT TITLES file "}, {54, U"║"}}));
  EXPECT_EQ(h.Row(13), RowOf({{25, U"║"}, {27, U" Use LIBRARY file        "}, {54, U"║"}}));
  EXPECT_EQ(h.Row(15), RowOf({{25, U"║"}, {27, U" Generate TV schedule    "}, {54, U"║"}}));
  EXPECT_EQ(h.Row(17), RowOf({{25, U"║"}, {27, U" Quit and return to DOS  "}, {54, U"║"}}));
  EXPECT_EQ(h.Row(18), RowOf({{25, U"║"}, {54, U"║"}}));
  EXPECT_EQ(h.Row(19), RowOf({{25, U"╚" + Times(U'═', 28) + U"╝"}}));
  EXPECT_EQ(h.Row(25),
            RowOf({{4,
                    U"Use arrow keys to move between and within menus; press 'Return' to "
                    U"select."}}));

  // Colours: normal 7 on blue, highlights blue on 7, the header's boxes blue on brown.
  EXPECT_EQ(h.At(6, 1), (Cell{' ', 1, 7}));
  // A Cell is character, foreground, background. " SETUP " is seven wide, so column 7 is the last
  // highlighted blank of the heading.
  EXPECT_EQ(h.At(6, 7), (Cell{' ', 1, 7}));
  EXPECT_EQ(h.At(6, 25), (Cell{'E', 7, 1}));
  EXPECT_EQ(h.At(11, 27), (Cell{' ', 1, 7}));
  EXPECT_EQ(h.At(11, 51), (Cell{' ', 1, 7}));
  EXPECT_EQ(h.At(13, 28), (Cell{'U', 7, 1}));
  EXPECT_EQ(h.At(2, 3), (Cell{'T', 1, 6}));
  EXPECT_EQ(h.At(2, 50), (Cell{'O', 14, 1}));
  // At gives the raw screen code, here the full block of code page 437, while Row gives the same
  // cell as UTF-8.
  EXPECT_EQ(h.At(2, 72), (Cell{0xDB, 1, 6}));
  EXPECT_EQ(h.At(20, 40), (Cell{' ', 7, 1}));
}

// The answer counts in either case. Highlights and the header's boxes, which differ in colour
// (background 7 against 6), both become 0 on 7 in monochrome.
TEST(MenuBar, MonochromeAnswerChangesTheScheme) {
  for (char answer : {'m', 'M'}) {
    AtMenu h({}, answer);
    EXPECT_EQ(h.At(20, 40), (Cell{' ', 7, 0})) << answer;
    EXPECT_EQ(h.At(6, 2), (Cell{'S', 0, 7})) << answer;
    EXPECT_EQ(h.At(2, 50), (Cell{'O', 15, 0})) << answer;
    EXPECT_EQ(h.At(2, 3), (Cell{'T', 0, 7})) << answer;
  }
  AtMenu colour({}, 'c');
  EXPECT_EQ(colour.At(20, 40), (Cell{' ', 7, 1}));
}

TEST(MenuBar, MonitorQuestionRefusesOtherKeys) {
  Harness h;
  // The blank passes the first notice page. Up, Return and "x" then reach the monitor question and
  // beep once each, which makes the three beeps; "C" is accepted and leads to the menu.
  h.Press(" ").Press(key::Up).Press(key::Return).Press("x").Press("C");
  h.RunProgram();
  EXPECT_EQ(h.beeps(), 3);
  EXPECT_EQ(h.program.scheme.Blue, 1);
  EXPECT_EQ(h.Text(6).substr(0, 7), " SETUP ");
}

// The state expected once the keys are used up. Menu and item count from 1, and beeps is the total
// over the whole run, opening screens included.
struct MoveCase {
  const char* name;
  std::vector<std::string> keys;
  int menu, item, beeps;
};

// A case starts at SETUP, item 1, with no file chosen. R picks the first item there, which opens
// EDIT at item 1, so {R, Right, Up} runs through EDIT 1 and MODIFY 1 to MODIFY 3.
TEST(MenuBar, MovesWrapAndRefuseAsDescribed) {
  const std::string R = key::Return;
  const MoveCase cases[] = {
      {"down from Quit wraps to the first item", {key::Up}, 1, 4, 0},
      {"down through SETUP wraps", {key::Down, key::Down, key::Down, key::Down}, 1, 1, 0},
      {"no file: left beeps", {key::Left}, 1, 1, 1},
      {"no file: right beeps", {key::Right}, 1, 1, 1},
      {"choosing a file goes to EDIT", {R}, 2, 1, 0},
      {"down from Locate title beeps", {R, key::Down}, 2, 1, 1},
      {"up from Locate title without a title beeps", {R, key::Up}, 2, 1, 1},
      {"right from EDIT to MODIFY", {R, key::Right}, 3, 1, 0},
      {"MODIFY: up from the first wraps to the third", {R, key::Right, key::Up}, 3, 3, 0},
      {"MODIFY: down from the third wraps", {R, key::Right, key::Up, key::Down}, 3, 1, 0},
      {"right from DISPLAY goes to SETUP", {R, key::Right, key::Right, key::Right}, 1, 1, 0},
      {"left from SETUP goes to DISPLAY", {R, key::Left, key::Left}, 4, 1, 0},
      {"letters, function keys and Home are ignored", {"a", key::F1, key::Home, "7"}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    // A fresh program for each case keeps a file chosen or a beep counted in one case out of the
    // next.
    AtMenu h(c.keys);
    EXPECT_EQ(static_cast<int>(h.program.currentMenu), c.menu) << c.name;
    EXPECT_EQ(h.program.currentItem, c.item) << c.name;
    EXPECT_EQ(h.beeps(), c.beeps) << c.name;
    // The highlighted item is the current one.
    int row = 9 + 2 * h.program.currentItem;
    // These two checks show that the expected item and heading are highlighted, not that the
    // others are plain; MovingThroughAMenuHighlightsOneItem looks at the items left behind.
    EXPECT_EQ(h.At(row, 27).bg, 7) << c.name;
    EXPECT_EQ(h.At(6, 23 * static_cast<int>(h.program.currentMenu) - 22).bg, 7) << c.name;
  }
}

// Left and right are both refused while no file is chosen. Both runs have the same opening, so a
// difference between the screens could come only from the refused keys.
TEST(MenuBar, RefusedMoveLeavesTheScreenUnchanged) {
  AtMenu before;
  AtMenu after({key::Left, key::Right});
  EXPECT_EQ(before.Screen(), after.Screen());
  EXPECT_EQ(after.beeps(), 2);
}

TEST(MenuBar, MovingThroughAMenuHighlightsOneItem) {
  // Two moves down go from item 1 to item 3, on row 15. Rows 11 and 13 were highlighted on the way
  // and must be back on background 1. Column 30 holds the third letter of "Generate".
  AtMenu h({key::Down, key::Down});
  EXPECT_EQ(h.At(11, 30).bg, 1);
  EXPECT_EQ(h.At(13, 30).bg, 1);
  EXPECT_EQ(h.At(15, 30), (Cell{'n', 1, 7}));
}

TEST(MenuBar, ChoosingLibraryFileShowsEditAndTheFile) {
  AtMenu h({key::Down, key::Return});
  EXPECT_EQ(h.program.ActiveFileName(), "LIBFIL");
  EXPECT_EQ(h.program.activeFile, TitleFile::Library);
  // Redrawn without clearing: the blocks of the longer " SETUP " stay beyond the new ones.
  EXPECT_EQ(h.Row(2), RowOf({{1, U"│"},
                             {2, U" TELEMINDER "},
                             {50, U"OPERATION: "},
                             {61, U" EDIT ██████"},
                             {80, U"│"}}));
  EXPECT_EQ(h.Row(3), RowOf({{1, U"│"}, {50, U"USING:     "}, {61, U" LIBFIL "}, {80, U"│"}}));
  EXPECT_EQ(h.At(3, 62), (Cell{'L', 1, 6}));
  EXPECT_EQ(h.At(6, 2), (Cell{'S', 7, 1}));  // SETUP no longer highlighted
  EXPECT_EQ(h.At(6, 25), (Cell{'E', 1, 7}));
  // The blanks after the text overwrite the rest of the longer SETUP item that stood on this row,
  // since the box is redrawn in place.
  EXPECT_EQ(h.Row(11), RowOf({{25, U"║"}, {27, U" Locate title            "}, {54, U"║"}}));
  EXPECT_EQ(h.At(11, 28), (Cell{'L', 1, 7}));
  EXPECT_EQ(h.Row(17), RowOf({{25, U"║"}, {54, U"║"}}));  // SETUP's fourth item blanked
}

TEST(MenuBar, ChoosingAFileResetsTheRange) {
  Harness h;
  h.program.rangeFirstTitle = "M";
  h.program.rangeLastTitle = "P";
  h.program.rangeSearchTerm = "WAR";
  h.Press(key::Return);
  // MenuLoop is run directly, without the opening screens, so the range set above is still there
  // when Return picks SETUP's first item.
  h.Run(MenuLoop);
  EXPECT_EQ(h.program.ActiveFileName(), "CURRFIL");
  // Blank and tilde are the first and last printable ASCII characters, the widest bounds that
  // single characters can give.
  EXPECT_EQ(h.program.rangeFirstTitle, " ");
  EXPECT_EQ(h.program.rangeLastTitle, "~");
  EXPECT_EQ(h.program.rangeSearchTerm, "");
}

TEST(MenuBar, QuitLeavesTheTwoLines) {
  // Up from the first item wraps to the fourth, Quit.
  AtMenu h({key::Up, key::Return});
  EXPECT_EQ(h.status, ExitQuit);
  EXPECT_EQ(h.Text(5), std::string(26, ' ') + "Teleminder run terminated.");
  EXPECT_EQ(h.Text(8), std::string(26, ' ') + "To run again, type 'KDL'.");
  // Text drops trailing blanks, so a cleared row compares equal to "". The rows include those of
  // the header frame, the headings, the top of the item box and the help line.
  for (int row : {1, 6, 7, 9, 25}) EXPECT_EQ(h.Text(row), "") << row;
}

// A located record with a data line of 254 characters under the EDIT menu.
struct Located : Harness {
  // The state is set by hand instead of by keys, so no search has to run first. A test may still
  // change it before calling Run(MenuLoop).
  Located() {
    program.activeFile = TitleFile::Current;
    program.currentMenu = Menu::Edit;
    program.currentItem = 2;
    program.titleLocated = true;
    program.locatedTitle = "CASABLANCA";
    // The cycling letters make a shifted cut visible: the pieces at offsets 73, 152 and 231 start
    // with v, w and x.
    for (int i = 0; i < 254; ++i) data += static_cast<char>('a' + i % 26);
    program.locatedData = data;
  }
  std::string data;
};

TEST(MenuBar, LocatedRecordFillsRows20To24AndLeavingEditBlanksThem) {
  Located h;
  h.Press(key::Right);
  bool seen = false;
  h.console.onWait = [&](int waits) {
    // Wait 0 comes before the first key is taken, while the record is still shown. By the next
    // wait Right has left EDIT and the rows are blank.
    if (waits != 0) return;
    seen = true;
    EXPECT_EQ(h.Text(20), "Title: CASABLANCA");
    // "Data: " and 73 characters make 79 columns; two rows of 79 follow, and the last row takes
    // the remaining 23: 73 + 79 + 79 + 23 = 254.
    EXPECT_EQ(h.Text(21), "Data: " + h.data.substr(0, 73));
    EXPECT_EQ(h.Text(22), h.data.substr(73, 79));
    EXPECT_EQ(h.Text(23), h.data.substr(152, 79));
    EXPECT_EQ(h.Text(24), h.data.substr(231));
  };
  EXPECT_EQ(h.Run(MenuLoop), ScriptEnded);
  // Without this the test would pass even if the callback had never run its checks.
  EXPECT_TRUE(seen);
  for (int row = 20; row <= 24; ++row) EXPECT_EQ(h.Text(row), "") << row;
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentMenu, Menu::Modify);
}

TEST(MenuBar, LocatedRecordLastPieceOfOneCharacterStandsAtColumn80) {
  Located h;
  // The first three pieces take 73 + 79 + 79 = 231 characters, leaving one. It goes into the free
  // column 80 of row 23 instead of opening row 24.
  h.program.locatedData = h.data.substr(0, 232);
  h.Run(MenuLoop);
  EXPECT_EQ(h.Row(23).substr(79), h.data.substr(231, 1));
  EXPECT_EQ(h.Text(24), "");
}

TEST(MenuBar, LocatedRecordOnlyUnderChangeAndDelete) {
  Located h;
  // Everything else is as in the tests above, so the current item alone keeps the record off the
  // screen.
  h.program.currentItem = 1;
  h.Run(MenuLoop);
  EXPECT_EQ(h.Text(20), "");
  // With a located title, up from Locate title leads to Delete title.
  Located up;
  up.program.currentItem = 1;
  up.Press(key::Up);
  up.Run(MenuLoop);
  EXPECT_EQ(up.program.currentItem, 3);
  EXPECT_EQ(up.beeps(), 0);
}

TEST(MenuBar, DisplayMenuShowsAndBlanksTheRange) {
  Harness h;
  h.program.activeFile = TitleFile::Library;
  h.program.currentMenu = Menu::Display;
  h.program.rangeFirstTitle = "M";
  h.program.rangeSearchTerm = std::string(60, 'S');
  h.Press(key::Right);
  h.console.onWait = [&](int waits) {
    if (waits != 0) return;
    EXPECT_EQ(h.Text(21), "FIRST TITLE: M");
    EXPECT_EQ(h.Text(22), "");
    // The term is cut to 55 characters on the screen; with its 13-character label it ends at
    // column 68.
    EXPECT_EQ(h.Text(23), "SEARCH TERM: " + std::string(55, 'S'));
  };
  h.Run(MenuLoop);
  EXPECT_EQ(h.Text(21), "");
  EXPECT_EQ(h.Text(23), "");
  EXPECT_EQ(h.program.rangeFirstTitle, "M");  // leaving DISPLAY keeps the range
  EXPECT_EQ(h.program.currentMenu, Menu::Setup);
}

TEST(MenuBar, ReturnStartsTheOperationOfTheCurrentItem) {
  struct DispatchCase {
    int menu, item;
    const char* text;  // what the operation shows on row 1 or 2
  };
  const DispatchCase cases[] = {
      {1, 3, "OPERATION:  SCHEDULE "},     {2, 1, "OPERATION:  SEARCHING "},
      {3, 1, "OPERATION:  ADDING "},       {3, 2, "OPERATION:  ALPHABET "},
      {3, 3, "OPERATION:  CLEARING "},     {4, 1, "OPERATION:  LISTING "},
      {4, 2, "TELEMINDER CURRENT TITLES"}, {4, 3, "TELEMINDER CURRENT TITLES"},
  };
  for (const auto& c : cases) {
    Harness h;
    // An empty titles file is put in place before the operations that work on the chosen file are
    // started.
    h.WriteFile("CURRFIL", "");
    h.program.activeFile = TitleFile::Current;
    h.program.currentMenu = static_cast<Menu>(c.menu);
    h.program.currentItem = c.item;
    std::string header;
    h.console.onWait = [&](int waits) {
      // Wait 0 is the menu's own, ended by Return; wait 1 is the first one inside the operation.
      // The bar between the two rows prevents a match that spans both. If the operation never
      // waits, header stays empty and the check fails.
      if (waits == 1) header = h.Text(1) + "|" + h.Text(2);
    };
    h.Press(key::Return);
    h.Run(MenuLoop);
    EXPECT_NE(header.find(c.text), std::string::npos) << c.menu << "/" << c.item << ": " << header;
  }
}

}  // namespace
}  // namespace kdl::test
