/*
 * Puts the number of the failed step on row 25, closes the files, then throws ProgramEnd with the
 * cause and the same number, so that screen and report agree.
 */
#include "recovery/FallbackStop.h"

#include <string>

#include "base/ProgramEnd.h"
#include "platform/files/Disk.h"

namespace kdl {

void FallbackStop(Program& program, Platform& io, LocationCode code, std::string_view whatFailed) {
  (void)program;
  TextScreen& s = io.screen;
  s.Locate(25, 1);
  s.PutChars("Problem at line");
  s.PutChars(NumberField(LineNumber(code)));
  s.PutChars(".  Contact program author with this error message.");
  io.disk.CloseAll();
  throw ProgramEnd{ExitFailure,
                   std::string(whatFailed) + " at line " + std::to_string(LineNumber(code))};
}

}  // namespace kdl
