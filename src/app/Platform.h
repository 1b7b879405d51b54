// The outside world of the program, made once in main or by a test with fakes. Operations
// reach the terminal, the clock, the printer and the disk only through it.
#pragma once

#include "screen/Clock.h"
#include "screen/Console.h"
#include "screen/Printer.h"
#include "screen/TextScreen.h"

namespace kdl {

class Disk;  // files/Disk.h

struct Platform {
  TextScreen& screen;
  Console& console;
  Clock& clock;
  Printer& printer;
  Disk& disk;
};

}  // namespace kdl
