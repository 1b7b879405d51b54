/*
 * Clears a band of the screen, writes the capacity message into it, closes the files and leaves by
 * throwing ProgramEnd, so control never returns to the caller.
 */
#include "recovery/CapacityStop.h"

#include <string>

#include "base/ProgramEnd.h"
#include "base/Tables.h"
#include "platform/files/Disk.h"

namespace kdl {

void CapacityStop(Program& program, Platform& io) {
  (void)program;
  TextScreen& s = io.screen;
  io.console.Beep();
  for (int row = 14; row <= 20; ++row) {
    s.Locate(row, 1);
    s.PutChars(std::string(80, ' '));
  }
  s.Locate(15, 18);
  s.SetForeground(color::Yellow);
  s.Print("Your CURRFIL exceeds capacity (");
  s.PrintNumber(TitleCapacity);
  s.Print("titles).");
  s.Locate(17, 1);
  s.Print("  Contact program author with above error message and the desired capacity of");
  s.Locate(18, 1);
  s.Print("  your CURRENT TITLES file for a modified program.  Returning to DOS now.");
  io.disk.CloseAll();
  // The exception carries the exit code and its own wording of the cause, apart from the text
  // already on the screen.
  throw ProgramEnd{ExitCapacity, "CURRFIL holds more than " + std::to_string(TitleCapacity) +
                                     " titles, the most this program allows."};
}

}  // namespace kdl
