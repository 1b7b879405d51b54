// How the terminal backend turns cells into terminal colours and text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/pure/TextScreen.h"
#include "platform/terminal/TerminalExitText.h"
#include "platform/terminal/TerminalLooks.h"
#include "platform/terminal/TerminalPresenter.h"

namespace kdl {
namespace {

TEST(TerminalColors, DosColoursMapToTheCursesOrder) {
  // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white; +8 bright.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(CursesColorOf(dos), expected[dos]) << dos;
}

TEST(TerminalColors, SixteenForegroundsOnEightBackgroundsAllHaveTheirOwnPair) {
  std::set<int> pairs;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const int pair = ColorPairOf(fg, bg, false);
      EXPECT_GE(pair, 1);
      EXPECT_LE(pair, 128);
      pairs.insert(pair);
    }
  }
  EXPECT_EQ(pairs.size(), 128u);
}

TEST(TerminalColors, WithSixtyFourPairsLightGreyOnBlackIsPairZero) {
  std::set<int> pairs;
  for (int fg = 0; fg < 8; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const int pair = ColorPairOf(fg, bg, true);
      EXPECT_GE(pair, 0);
      EXPECT_LE(pair, 63);
      pairs.insert(pair);
    }
  }
  EXPECT_EQ(pairs.size(), 64u);
  EXPECT_EQ(ColorPairOf(7, 0, true), 0);
  EXPECT_NE(ColorPairOf(0, 0, true), 0);
}

struct LookCase {
  const char* what;
  Cell cell;
  TerminalAbilities abilities;
  bool blinkOn;
  CellLook expected;
};

constexpr TerminalAbilities Rich{ColorDepth::Sixteen, false, true};
constexpr TerminalAbilities RichNoBlink{ColorDepth::Sixteen, false, false};
constexpr TerminalAbilities Eight{ColorDepth::Eight, true, true};
constexpr TerminalAbilities EightNoBlink{ColorDepth::Eight, true, false};
constexpr TerminalAbilities Mono{ColorDepth::Mono, false, false};

class CellLookTest : public testing::TestWithParam<LookCase> {};

TEST_P(CellLookTest, Shows) {
  const LookCase& c = GetParam();
  const CellLook got = LookOf(c.cell, c.abilities, c.blinkOn);
  EXPECT_EQ(got.pair, c.expected.pair) << c.what;
  EXPECT_EQ(got.bold, c.expected.bold) << c.what;
  EXPECT_EQ(got.reverse, c.expected.reverse) << c.what;
  EXPECT_EQ(got.blink, c.expected.blink) << c.what;
  EXPECT_EQ(got.blank, c.expected.blank) << c.what;
}

// Pairs: 16 colours use 1 + 8 fg + bg; 64 pairs use 8 fg + bg with 7-on-0 and 0-on-0 swapped.
const LookCase Looks[] = {
    {"normal text, 16 colours", {'A', 7, 1}, Rich, true, {58, false, false, false, false}},
    {"yellow on blue, 16 colours", {'A', 14, 1}, Rich, true, {114, false, false, false, false}},
    {"yellow on blue, 8 colours: brown made bold",
     {'A', 14, 1},
     Eight,
     true,
     {49, true, false, false, false}},
    {"light grey on black, 8 colours, is pair 0",
     {'A', 7, 0},
     Eight,
     true,
     {0, false, false, false, false}},
    {"black on black, 8 colours, takes pair 56",
     {'A', 0, 0},
     Eight,
     true,
     {56, false, false, false, false}},
    {"blinking yellow with terminal blink",
     {'A', 30, 1},
     Rich,
     true,
     {114, false, false, true, false}},
    {"blinking yellow, 8 colours, terminal blink",
     {'A', 30, 1},
     Eight,
     false,
     {49, true, false, true, false}},
    {"software blink, on phase",
     {'A', 30, 1},
     RichNoBlink,
     true,
     {114, false, false, false, false}},
    {"software blink, off phase: blue on blue",
     {'A', 30, 1},
     RichNoBlink,
     false,
     {10, false, false, false, false}},
    {"software blink, 8 colours, off phase: no bold",
     {'A', 31, 1},
     EightNoBlink,
     false,
     {9, false, false, false, false}},
    {"mono: light grey on black is plain",
     {'A', 7, 0},
     Mono,
     true,
     {0, false, false, false, false}},
    {"mono: black on light grey is reversed",
     {'A', 0, 7},
     Mono,
     true,
     {0, false, true, false, false}},
    {"mono: a colour scheme's highlight is reversed",
     {'A', 1, 7},
     Mono,
     true,
     {0, false, true, false, false}},
    {"mono: normal text of a colour scheme is not",
     {'A', 7, 1},
     Mono,
     true,
     {0, false, false, false, false}},
    {"mono: blue on brown, the header's name, is reversed",
     {'A', 1, 6},
     Mono,
     true,
     {0, false, true, false, false}},
    {"mono: yellow on blue is bold, not reversed",
     {'A', 14, 1},
     Mono,
     true,
     {0, true, false, false, false}},
    {"mono: bright white is bold", {'A', 15, 0}, Mono, true, {0, true, false, false, false}},
    {"mono: blink off phase is blank", {'A', 31, 0}, Mono, false, {0, false, false, false, true}},
};
INSTANTIATE_TEST_SUITE_P(All, CellLookTest, testing::ValuesIn(Looks));

// The last screen is shown again whole, all 25 rows, so that a line written after it (a report
// on standard error, the shell's prompt) comes below the screen and never over it. Where the
// terminal shows no looks, each row is its text without trailing blanks.
TEST(TerminalText, QuitScreenStaysReadableAfterTheProgram) {
  TextScreen s;
  s.Clear();
  s.Locate(5, 27);
  s.Print("Teleminder run terminated.");
  s.NewLine();
  s.Locate(8, 27);
  s.Print("To run again, type 'KDL'.");
  s.NewLine();
  const std::string pad(26, ' ');
  EXPECT_EQ(ScreenForExit(s, true, ExitLooks{}),
            "\n\n\n\n" + pad + "Teleminder run terminated.\n\n\n" + pad +
                "To run again, type 'KDL'.\n" + std::string(17, '\n'));
}

TEST(TerminalText, BlankScreenLeavesItsRows) {
  TextScreen s;
  EXPECT_EQ(ScreenForExit(s, true, ExitLooks{}), std::string(25, '\n'));
}

TEST(TerminalText, GlyphsAsUtf8OrAscii) {
  TextScreen s;
  s.Locate(1, 1);
  s.PutChars("\xC9\xCD\xBB \x82t\xE9");
  s.PutChar(0);  // shows as a blank, trimmed at the end of the row
  EXPECT_EQ(ScreenForExit(s, true, ExitLooks{}),
            "\u2554\u2550\u2557 \u00e9t\u0398\n" + std::string(24, '\n'));
  EXPECT_EQ(ScreenForExit(s, false, ExitLooks{}), "+=+ etT\n" + std::string(24, '\n'));
}

// Looks written as tags, so that an expectation reads as the screen's own colours.
ExitLooks TaggedLooks(ColorDepth depth, bool hardwareBlink) {
  ExitLooks looks;
  looks.abilities.depth = depth;
  looks.abilities.hardwareBlink = hardwareBlink;
  looks.normal = "<0>";
  looks.bold = "<b>";
  looks.blink = hardwareBlink ? "<k>" : "";
  looks.reverse = "<r>";
  if (depth != ColorDepth::Mono) {
    looks.foreground = [](int c) { return "<f" + std::to_string(c) + ">"; };
    looks.background = [](int c) { return "<g" + std::to_string(c) + ">"; };
  }
  return looks;
}

struct ExitLookCase {
  const char* what;
  ColorDepth depth;
  bool hardwareBlink;
  std::string row;  // the first row of the screen below, as the exit text shows it
};

// A row of the colour screen: "AB" in yellow (DOS 14) on blue (1), a blinking yellow "!" (30),
// a white "W" (15) on red (4), and the rest of the row light grey (7) on blue.
TEST(TerminalText, TheLastScreenKeepsItsColours) {
  const std::string rest(76, ' ');
  const std::vector<ExitLookCase> cases = {
      {"16 colours", ColorDepth::Sixteen, true,
       "<0><f11><g4>AB<0><k><f11><g4>!<0><f15><g1>W<0><f7><g4>" + rest + "<0>\n"},
      {"8 colours: bright is bold", ColorDepth::Eight, true,
       "<0><b><f3><g4>AB<0><b><k><f3><g4>!<0><b><f7><g1>W<0><f7><g4>" + rest + "<0>\n"},
      {"no hardware blink: steady", ColorDepth::Sixteen, false,
       "<0><f11><g4>AB!<0><f15><g1>W<0><f7><g4>" + rest + "<0>\n"},
      {"monochrome: bold and reverse only", ColorDepth::Mono, true,
       "<0><b>AB<0><b><k>!<0><b>W<0>" + rest + "<0>\n"},
  };
  TextScreen s;
  s.SetColor(7, 1);
  s.Clear();
  s.Locate(1, 1);
  s.SetColor(14, 1);
  s.PutChars("AB");
  s.SetForeground(30);
  s.PutChars("!");
  s.SetColor(15, 4);
  s.PutChars("W");
  for (const ExitLookCase& c : cases) {
    const std::string text = ScreenForExit(s, true, TaggedLooks(c.depth, c.hardwareBlink));
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.row) << c.what;
    // Every row is the screen's 80 cells in their looks, back to the normal look at its end.
    const std::string blankRow =
        (c.depth == ColorDepth::Mono ? "<0>" : "<0><f7><g4>") + std::string(80, ' ') + "<0>\n";
    std::string rows;
    for (int row = 2; row <= 25; ++row) rows += blankRow;
    EXPECT_EQ(text.substr(text.find('\n') + 1), rows) << c.what;
  }
}

// The header's three full blocks after the operation name, blue on brown: three cells of blue,
// in every locale. Plain ASCII has no block, so each is a blank in reverse video, never '#'.
TEST(TerminalText, FullBlocksShowAsCellsOfTheirColour) {
  TextScreen s;
  s.SetColor(7, 1);
  s.Clear();
  s.Locate(1, 1);
  s.SetColor(1, 6);
  s.PutChars(" EDIT \xDB\xDB\xDB");
  auto firstRow = [](const std::string& text) { return text.substr(0, text.find('\n')); };
  const std::string rest(71, ' ');
  EXPECT_EQ(firstRow(ScreenForExit(s, false, TaggedLooks(ColorDepth::Sixteen, true))),
            "<0><f4><g3> EDIT <0><r><f4><g3>   <0><f7><g4>" + rest + "<0>");
  EXPECT_EQ(firstRow(ScreenForExit(s, true, TaggedLooks(ColorDepth::Sixteen, true))),
            "<0><f4><g3> EDIT \u2588\u2588\u2588<0><f7><g4>" + rest + "<0>");
  // Monochrome: the name is in reverse video (dark on light), the blocks dark.
  TextScreen mono;
  mono.Clear();
  mono.Locate(1, 1);
  mono.SetColor(0, 7);
  mono.PutChars("X\xDB");
  EXPECT_EQ(firstRow(ScreenForExit(mono, false, TaggedLooks(ColorDepth::Mono, true))),
            "<0><r>X<0>" + std::string(79, ' ') + "<0>");  // the block as dark as the rest
  EXPECT_EQ(firstRow(ScreenForExit(s, false, ExitLooks{})), " EDIT    ");
}

TEST(TerminalText, AsciiStandInsArePrintable) {
  for (int ch = 0; ch < 256; ++ch) {
    const char a = Cp437ToAscii(static_cast<unsigned char>(ch));
    EXPECT_GE(a, ' ') << ch;
    EXPECT_LE(a, '~') << ch;
  }
  EXPECT_EQ(Cp437ToAscii('K'), 'K');
  EXPECT_EQ(Cp437ToAscii(179), '|');
  EXPECT_EQ(Cp437ToAscii(196), '-');
  EXPECT_EQ(Cp437ToAscii(218), '+');
  EXPECT_EQ(Cp437ToAscii(219), '#');
  EXPECT_EQ(Cp437ToAscii(16), '>');
  EXPECT_EQ(Cp437ToAscii(129), 'u');
}

TEST(TerminalText, TooSmallMessageNamesBothSizesAndTheWayOut) {
  EXPECT_EQ(TooSmallMessage(80, 24),
            "KDL needs a terminal of 80 columns by 25 rows; this one is 80x24.\n"
            "Make it larger, or press Q to quit");
}

}  // namespace
}  // namespace kdl
