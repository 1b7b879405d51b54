// The welcome screen, the notice pages and the monitor question.
#include <gtest/gtest.h>

#include <string>

#include "app/Startup.h"
#include "harness/Harness.h"

namespace kdl::test {
namespace {

TEST(OpeningScreens, WelcomeScreenGlyphsTextsAndColours) {
  Harness h;
  bool seen = false;
  // The welcome screen is cleared by its pause; look at it while the pause runs.
  h.clock.step = 0;
  int reads = 0;
  // A local class cannot use the test's local variables, so it gets pointers to them, which must
  // be set before the program runs.
  struct Watch : Clock {
    Harness* h;
    bool* seen;
    int* reads;
    int SecondsOfDay() override {
      // The screen is complete by the second reading of the clock, and testing for exactly 2 makes
      // the check run once.
      if (++*reads == 2) {
        *seen = true;
        Check();
      }
      // Time advances one second with each reading, so the pause comes to an end without real
      // waiting.
      return *reads;
    }
    std::string Date() override { return "12-22-2026"; }
    void Check() {
      EXPECT_EQ(
          h->Text(1), " ╔═╗ ╔" + std::string() + [] {
            // The bar is three bytes in UTF-8, so std::string's count-and-character constructor
            // cannot repeat it. The empty std::string before the lambda is there because a literal
            // and a string result need no more than one string operand to be joined.
            std::string s;
            for (int i = 0; i < 68; ++i) s += "═";
            return s;
          }() + "╗ ╔═╗");
      EXPECT_EQ(h->Text(2), " ╚═╬═╝" + std::string(68, ' ') + "╚═╬═╝");
      EXPECT_EQ(h->Text(3), " ╔═╝" + std::string(72, ' ') + "╚═╗");
      EXPECT_EQ(h->Text(4), " ║" + std::string(76, ' ') + "║");
      // The rows of the frame run from column 2 to 79. Here 2 + 33 columns come before the text,
      // which puts the W at column 36, as checked below.
      EXPECT_EQ(h->Text(5),
                " ║" + std::string(33, ' ') + "Welcome to" + std::string(33, ' ') + "║");
      std::string run40;
      for (int i = 0; i < 40; ++i) run40 += "═";
      EXPECT_EQ(h->Text(9),
                " ║" + std::string(17, ' ') + "╔" + run40 + "╗" + std::string(17, ' ') + "║");
      EXPECT_EQ(h->Text(10), " ║" + std::string(16, ' ') + "╔╝" + std::string(40, ' ') + "╚╗" +
                                 std::string(16, ' ') + "║");
      // The inner frame is 42 columns wide inside on this row and the spaced title takes 19, so
      // the odd remainder is split 11 to the left and 12 to the right.
      EXPECT_EQ(h->Text(12), " ║" + std::string(16, ' ') + "║" + std::string(11, ' ') +
                                 "T E L E M I N D E R" + std::string(12, ' ') + "║" +
                                 std::string(16, ' ') + "║");
      EXPECT_EQ(h->Text(14), " ║" + std::string(16, ' ') + "╚╗" + std::string(40, ' ') + "╔╝" +
                                 std::string(16, ' ') + "║");
      EXPECT_EQ(h->Text(15),
                " ║" + std::string(17, ' ') + "╚" + run40 + "╝" + std::string(17, ' ') + "║");
      EXPECT_EQ(h->Text(18),
                " ║" + std::string(32, ' ') + "Version 2.00" + std::string(32, ' ') + "║");
      EXPECT_EQ(h->Text(20), " ╚═╗" + std::string(72, ' ') + "╔═╝");
      EXPECT_EQ(h->Text(21), " ╔═╬═╗" + std::string(68, ' ') + "╔═╬═╗");
      EXPECT_EQ(h->Text(23), "");
      // 201 is the double-line upper left corner in code page 437; the two checks tell the frames
      // apart by their foreground.
      EXPECT_EQ(h->At(1, 2), (Cell{201, 4, 0}));   // outer frame red
      EXPECT_EQ(h->At(9, 20), (Cell{201, 2, 0}));  // inner frame green
      EXPECT_EQ(h->At(5, 36), (Cell{'W', 3, 0}));
      EXPECT_EQ(h->At(12, 31), (Cell{'T', 6, 0}));
      EXPECT_EQ(h->At(18, 35), (Cell{'V', 3, 0}));
    }
  } watch;
  watch.h = &h;
  watch.seen = &seen;
  watch.reads = &reads;
  // The harness's own screen, console, printer and disk are used, with the watching clock in place
  // of its clock.
  Platform io{h.screen, h.console, watch, h.printer, h.disk};
  h.PassOpening();
  try {
    // Called directly because the run needs this Platform. ProgramEnd is an expected way for it to
    // stop; another exception would still fail the test.
    kdl::RunProgram(h.program, io);
  } catch (const ProgramEnd&) {
  }
  EXPECT_TRUE(seen);
}

TEST(OpeningScreens, NoticePagesAndTheQuestion) {
  Harness h;
  // One key is enough: it leaves the first page at wait 0, and the script is used up at wait 1, on
  // the question.
  h.Press(" ");
  int page = 0;
  h.console.onWait = [&](int waits) {
    if (waits == 0) {
      page = 1;
      // RowText gives one raw code page byte per column, so offsets are columns; in Text a frame
      // character takes three bytes.
      EXPECT_EQ(h.screen.RowText(1).substr(0, 3), "\xDA\xC4\xC4");
      EXPECT_NE(h.Text(1).find("─     TELEMINDER     ─"), std::string::npos);
      EXPECT_EQ(h.screen.RowText(17).substr(0, 3), "\xC0\xC4\xC4");
      EXPECT_EQ(h.Text(19), std::string(19, ' ') + "Complete instructions for Teleminder are");
      EXPECT_EQ(h.Text(20), std::string(19, ' ') + "available on the accompanying file KDL.DOC.");
      EXPECT_EQ(h.Text(25), std::string(49, ' ') + "Press any key to continue.");
      EXPECT_EQ(h.At(25, 50), (Cell{'P', 3, 0}));
      EXPECT_EQ(h.At(1, 80).ch, 191);
      EXPECT_EQ(h.At(16, 80).ch, 179);
      // The address lines are centred between the frame's sides (columns 1 and 80): as many
      // blank columns before each text as after it.
      const std::pair<int, std::string> centred[] = {
          {8, "Teleminder Contributions"},  // columns 29 to 52
          {9, "Post Office Box 2000"},      // 31 to 50
          {10, "Springfield, USA 10000"},   // 30 to 51
      };
      for (const auto& [row, text] : centred) {
        EXPECT_EQ(h.At(row, 1).ch, 179) << row;
        EXPECT_EQ(h.At(row, 80).ch, 179) << row;
        // The search stays between the frame's sides. For the text in columns 29 to 52, both
        // margins are 27. A blank row would also give equal margins, 78 and 78, but then the
        // comparison of the text fails.
        int first = 2;
        while (first < 80 && h.At(row, first).ch == ' ') ++first;
        int last = 79;
        while (last > 1 && h.At(row, last).ch == ' ') --last;
        EXPECT_EQ(first - 2, 79 - last) << row;
        std::string between;
        for (int col = first; col <= last; ++col) between += static_cast<char>(h.At(row, col).ch);
        EXPECT_EQ(between, text) << row;
      }
    } else if (waits == 1) {
      page = 2;
      EXPECT_NE(h.Text(1).find("─        NOTE        ─"), std::string::npos);
      EXPECT_EQ(h.At(18, 1).ch, 192);
      // Offset 2 is column 3. CURRFIL starts 64 characters into the text, at column 67, where the
      // next check expects the bright foreground.
      EXPECT_EQ(h.screen.RowText(4).substr(2, 75),
                "file (KDL.DOC), two additional files are included on this disk: CURRFIL and");
      EXPECT_EQ(h.At(4, 67), (Cell{'C', 15, 0}));
      EXPECT_EQ(h.At(4, 75), (Cell{'a', 3, 0}));
      EXPECT_EQ(h.At(5, 3), (Cell{'L', 15, 0}));
      EXPECT_EQ(h.At(5, 10), (Cell{' ', 3, 0}));
      EXPECT_EQ(h.screen.RowText(9).substr(5, 8), "CURRFIL ");
      EXPECT_EQ(h.At(9, 6), (Cell{'C', 15, 0}));
      // The bright part takes in the blank after the name, and the normal foreground starts with
      // the next letter.
      EXPECT_EQ(h.At(14, 12), (Cell{' ', 15, 0}));
      EXPECT_EQ(h.At(14, 13), (Cell{'c', 3, 0}));
      EXPECT_EQ(h.Text(21), std::string(13, ' ') + "To continue,");
      EXPECT_EQ(h.Text(22), std::string(26, ' ') + "enter C if you have a COLOR monitor, or");
      EXPECT_EQ(h.Text(23), std::string(26, ' ') + "enter M if you have a MONO monitor:");
      EXPECT_EQ(h.screen.Row(), 24);
    }
  };
  h.RunProgram();
  // Page 2 is reached only through the second wait, so this shows that the question's checks ran.
  EXPECT_EQ(page, 2);
}

}  // namespace
}  // namespace kdl::test
