// Counts the records of CURRFIL for Add new title, with the record counter shown.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// Shows "Please wait.  Counting records in CURRFIL." and the counter, closes every file, opens
// CURRFIL for reading on channel 1 and counts its records to the end; returns the count with
// the counter erased. The file is left open. A failure to open or read CURRFIL gets the disk
// prompt; Return counts again from the start.
int CountCurrentTitles(Program& program, Platform& io);

}  // namespace kdl
