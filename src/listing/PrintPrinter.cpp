/*
 * Delegates to ListTitles, choosing the destination that prints while showing records.
 */
#include "listing/PrintPrinter.h"

#include "listing/TitleListing.h"

namespace kdl {

void PrintPrinter(Program& program, Platform& io) {
  ListTitles(program, io, ListDestination::PrinterAndMonitor);
}

}  // namespace kdl
