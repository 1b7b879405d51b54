/*
 * Delegates to ListTitles, choosing the destination that pauses between pages.
 */
#include "listing/ListMonitor.h"

#include "listing/TitleListing.h"

namespace kdl {

void ListMonitor(Program& program, Platform& io) {
  ListTitles(program, io, ListDestination::Monitor);
}

}  // namespace kdl
