// The listing shared by List (monitor) and Print (printer): the active file read once from its
// start, one record at a time, and every record in the ListRange shown on the screen (a page at
// a time on the monitor) and, when printing, on the printer; at the end the number listed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

enum class ListDestination {
  Monitor,            // List (monitor): the screen, with a pause after every page
  PrinterAndMonitor,  // Print (printer): the printer, and the screen without pauses
};

// True when the whole stored title lies between RangeFirstTitle and RangeLastTitle (byte by
// byte, a beginning sorting before the longer text) and, when a RangeSearchTerm is set, the
// record contains it. The defaults, a single blank and "~", mean no first and no last title.
bool InListRange(const Program& program, std::string_view title, std::string_view data);

// The printed lines of a record on the 80-column printer: the title (first 72 characters),
// " - " and the first 77 - T data characters, then the rest of the data line in lines of one
// blank and up to 79 characters. Every data character is printed once.
std::vector<std::string> PrintedRecordLines(std::string_view title, std::string_view data);
// The same into `lines`, whose strings are reused.
void PrintedRecordLines(std::string_view title, std::string_view data,
                        std::vector<std::string>& lines);

// Runs a listing and returns to the menu bar with CurrentItem unchanged.
void ListTitles(Program& program, Platform& io, ListDestination destination);

}  // namespace kdl
