/*
 * Draws the screens shown before the menu and takes the answer to the monitor question.
 * OpeningScreens runs through them in order and returns with the question on the screen but
 * unanswered, so MonitorQuestion has to be called after it. The drawing helpers place text and box
 * characters at fixed rows and columns of an 80-column screen, with colours from the program's
 * scheme, which only the answer M replaces.
 */
#include "app/OpeningScreens.h"

#include <string>
#include <string_view>

#include "ui/KeyWaits.h"
#include "ui/TimedPause.h"

namespace kdl {

namespace {

void At(TextScreen& s, int row, int col, std::string_view glyphs) {
  s.Locate(row, col);
  s.PutChars(glyphs);
}

// n must not be negative, since the cast to size_t would turn it into a huge length.
std::string Run(int n, char c) {
  return std::string(static_cast<size_t>(n), c);
}

// Each corner is a small loop in which the frame line crosses itself. At the top left the cross is
// at row 2, column 4: the top edge comes down at column 6 and runs left through it, and the loop
// comes back down through it to meet the left side at column 2. The other corners mirror this,
// with crosses at columns 4 and 77.
void WelcomeOuterFrame(TextScreen& s) {
  using namespace box;
  const std::string TL{DoubleTopLeft}, TR{DoubleTopRight}, BL{DoubleBottomLeft},
      BR{DoubleBottomRight}, H{DoubleHorizontal}, X{DoubleCross};
  At(s, 1, 2, TL + H + TR);
  At(s, 1, 6, TL + Run(68, DoubleHorizontal) + TR);
  At(s, 1, 77, TL + H + TR);
  At(s, 2, 2, BL + H + X + H + BR);
  At(s, 2, 75, BL + H + X + H + BR);
  At(s, 3, 2, TL + H + BR);
  At(s, 3, 77, BL + H + TR);
  for (int row = 4; row <= 19; ++row) {
    At(s, row, 2, std::string{DoubleVertical});
    At(s, row, 79, std::string{DoubleVertical});
  }
  At(s, 20, 2, BL + H + TR);
  At(s, 20, 77, TL + H + BR);
  At(s, 21, 2, TL + H + X + H + TR);
  At(s, 21, 75, TL + H + X + H + TR);
  At(s, 22, 2, BL + H + BR);
  At(s, 22, 6, BL + Run(68, DoubleHorizontal) + BR);
  At(s, 22, 77, BL + H + BR);
}

// The corners are stepped: the top and bottom edges span columns 20 to 61, while the sides stand
// one column further out, at 19 and 62. The two-character pieces on rows 10 and 14 join them.
void WelcomeInnerFrame(TextScreen& s) {
  using namespace box;
  const std::string TL{DoubleTopLeft}, TR{DoubleTopRight}, BL{DoubleBottomLeft},
      BR{DoubleBottomRight}, V{DoubleVertical};
  At(s, 9, 20, TL + Run(40, DoubleHorizontal) + TR);
  At(s, 10, 19, TL + BR);
  At(s, 10, 61, BL + TR);
  for (int row = 11; row <= 13; ++row) {
    At(s, row, 19, V);
    At(s, row, 62, V);
  }
  At(s, 14, 19, BL + TR);
  At(s, 14, 61, TL + BR);
  At(s, 15, 20, BL + Run(40, DoubleHorizontal) + BR);
}

void WelcomeScreen(Program& program, TextScreen& s) {
  const ColorScheme& c = program.scheme;
  s.SetForeground(c.Red);
  WelcomeOuterFrame(s);
  s.SetForeground(c.Green);
  WelcomeInnerFrame(s);
  s.SetForeground(c.Cyan);
  s.Locate(5, 36);
  s.Print("Welcome to");
  s.SetForeground(c.Brown);
  s.Locate(12, 31);
  s.Print("T E L E M I N D E R");
  s.SetForeground(c.Cyan);
  s.Locate(18, 35);
  s.Print("Version 2.00");
}

// The title sits in a gap in the top edge, between the pieces that end at column 31 and start at
// column 52. Both callers pass 10 characters, padded if need be, which fill columns 37 to 46 and
// leave five blanks on each side. The side lines stop one row above bottom, where the lower edge
// is drawn.
void NoticeFrame(TextScreen& s, std::string_view title, int bottom) {
  using namespace box;
  At(s, 1, 1, std::string{SingleTopLeft} + Run(30, SingleHorizontal));
  At(s, 1, 37, title);
  At(s, 1, 52, Run(28, SingleHorizontal) + SingleTopRight);
  for (int row = 2; row < bottom; ++row) {
    At(s, row, 1, std::string{SingleVertical});
    At(s, row, 80, std::string{SingleVertical});
  }
  At(s, bottom, 1, std::string{SingleBottomLeft} + Run(78, SingleHorizontal) + SingleBottomRight);
}

// Inside a notice frame, text that starts at column 3 can have at most 77 characters before it
// reaches the right border at column 80.
void Line(TextScreen& s, int row, int col, std::string_view text) {
  s.Locate(row, col);
  s.Print(text);
  s.NewLine();
}

void Centred(TextScreen& s, int row, std::string_view text) {
  // A text of 24 characters starts at 41 - 12 = 29 and ends at column 52, with 28 columns free on
  // either side. An odd length leaves the spare column on the left. Text longer than 80 characters
  // does not fit.
  Line(s, row, 41 - static_cast<int>(text.size()) / 2, text);
}

void FirstNoticePage(Program& program, TextScreen& s) {
  s.SetForeground(program.scheme.Cyan);
  NoticeFrame(s, "TELEMINDER", 17);
  Line(s, 3, 3, "If you find Teleminder useful, please help it grow with a contribution of");
  Line(s, 4, 3, "whatever you think it is worth.  Everyone who contributes is sent news of");
  Line(s, 5, 3, "each update of the library database and of every new development of the");
  Line(s, 6, 3, "program, as soon as they are ready.  Please write to:");
  Centred(s, 8, "Teleminder Contributions");
  Centred(s, 9, "Post Office Box 2000");
  Centred(s, 10, "Springfield, USA 10000");
  Line(s, 13, 3, "You may copy Teleminder and give it to others, provided that the program");
  Line(s, 14, 3, "and its files are passed on complete and unchanged, and that no fee is");
  Line(s, 15, 3, "charged for them beyond the cost of the copying itself.");
  Line(s, 19, 20, "Complete instructions for Teleminder are");
  Line(s, 20, 20, "available on the accompanying file KDL.DOC.");
  s.Locate(25, 50);
  s.Print("Press any key to continue.");
}

void SecondNoticePage(Program& program, TextScreen& s) {
  const int cyan = program.scheme.Cyan;
  // Goes back to cyan after the name, so the text printed next on the same row needs no colour
  // change of its own.
  auto bright = [&](std::string_view name) {
    s.SetForeground(color::BrightWhite);
    s.Print(name);
    s.SetForeground(cyan);
  };
  s.SetForeground(cyan);
  NoticeFrame(s, "   NOTE   ", 18);
  Line(s, 3, 3, "In addition to the TELEMINDER program file (KDL.EXE) and the documentation");
  s.Locate(4, 3);
  s.Print("file (KDL.DOC), two additional files are included on this disk: ");
  bright("CURRFIL");
  s.Print(" and");
  s.NewLine();
  s.Locate(5, 3);
  bright("LIBFIL.");
  s.Print("  For the program to run properly, CURRFIL and LIBFIL must be");
  s.NewLine();
  Line(s, 6, 3, "in your default directory along with KDL.EXE.");
  s.Locate(9, 6);
  bright("CURRFIL ");
  s.Print("contains a sample monthly schedule of TV programs which will");
  s.NewLine();
  Line(s, 10, 3, "provide a feel for the syntax used in the file.  It can also be used to   ");
  Line(s, 11, 3, "generate a sample VIEWING SCHEDULE (see the explanation in KDL.DOC for");
  Line(s, 12, 3, "details.)");
  s.Locate(14, 6);
  bright("LIBFIL ");
  s.Print("contains sample library data on a few movies for illustrative");
  s.NewLine();
  Line(s, 15, 3, "purposes.  A much larger library file, with notes and scene times for");
  Line(s, 16, 3, "hundreds of films, is offered by the author to every contributor.");
  Line(s, 21, 14, "To continue,");
  Line(s, 22, 27, "enter C if you have a COLOR monitor, or");
  Line(s, 23, 27, "enter M if you have a MONO monitor:");
}

}  // namespace

void OpeningScreens(Program& program, Platform& io) {
  WelcomeScreen(program, io.screen);
  TimedPause(io);
  FirstNoticePage(program, io.screen);
  WaitAnyKey(program, io);
  // The second page does not cover all of the first: without this, the old lower border on row 17
  // and the lines on rows 19, 20 and 25 would show through.
  io.screen.Clear();
  SecondNoticePage(program, io.screen);
}

void MonitorQuestion(Program& program, Platform& io) {
  for (;;) {
    const std::string& key = WaitAnyKey(program, io);
    // The scheme is left as it was, so C keeps the colours the opening screens were drawn in.
    if (key == "c" || key == "C") return;
    if (key == "m" || key == "M") {
      // Replaces the whole scheme; what is already on the screen is not drawn again here.
      program.scheme = MonochromeScheme;
      return;
    }
    io.console.Beep();
  }
}

}  // namespace kdl
