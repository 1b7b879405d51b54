// The outside world of the program, made once in main or by a test with fakes. Operations
// reach the terminal, the clock, the printer and the disk only through it.
#pragma once

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Printer.h"
#include "platform/TextScreen.h"

namespace kdl {

class Disk;  // platform/Disk.h

struct Platform {
  TextScreen& screen;
  Console& console;
  Clock& clock;
  Printer& printer;
  Disk& disk;
};

}  // namespace kdl
