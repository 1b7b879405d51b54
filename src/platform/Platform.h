// The outside world of the program, made once in main or by a test with fakes. Operations
// reach the terminal, the clock, the printer and the disk only through it.
#pragma once

#include "platform/printer/Printer.h"
#include "platform/pure/Console.h"
#include "platform/pure/TextScreen.h"
#include "platform/time/Clock.h"

namespace kdl {

class Disk;  // platform/files/Disk.h

struct Platform {
  TextScreen& screen;
  Console& console;
  Clock& clock;
  Printer& printer;
  Disk& disk;
};

}  // namespace kdl
