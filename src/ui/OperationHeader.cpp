/*
 * Draws a frame 80 columns wide and then writes into it at fixed positions, switching colours
 * before each piece of text. The operation and the active file come from the shared program state.
 */
#include "ui/OperationHeader.h"

#include <string>

namespace kdl {

void OperationHeader(Program& program, Platform& io) {
  TextScreen& s = io.screen;
  const ColorScheme& c = program.scheme;
  s.SetColor(color::Normal, c.Blue);

  s.Locate(1, 1);
  s.PutChar(box::MixedTopLeft);
  s.PutChars(std::string(78, box::DoubleHorizontal));
  s.PutChar(box::MixedTopRight);
  for (int row = 2; row <= 3; ++row) {
    s.Locate(row, 1);
    s.PutChar(box::SingleVertical);
  }
  s.Locate(4, 1);
  s.PutChar(box::SingleBottomLeft);
  s.PutChars(std::string(78, box::SingleHorizontal));
  s.PutChar(box::SingleBottomRight);
  for (int row = 2; row <= 3; ++row) {
    s.Locate(row, 80);
    s.PutChar(box::SingleVertical);
  }

  s.Locate(2, 2);
  s.SetColor(c.Blue, c.Brown);
  s.Print(" TELEMINDER ");

  s.Locate(2, 50);
  s.SetColor(c.Yellow, c.Blue);
  s.Print("OPERATION: ");
  s.SetColor(c.Blue, c.Brown);
  // A full block fills its cell with the foreground, here the scheme's blue, so the three blocks
  // look like the band's background after the brown label.
  s.Print(" " + program.operationName + " " + std::string(3, box::FullBlock));

  if (program.operationName != "SCHEDULE" && program.activeFile != TitleFile::None) {
    s.Locate(3, 50);
    s.SetColor(c.Yellow, c.Blue);
    s.Print("USING:     ");
    s.SetColor(c.Blue, c.Brown);
    s.Print(" " + std::string(program.ActiveFileName()) + " ");
  }
  s.SetColor(color::Normal, c.Blue);
}

}  // namespace kdl
