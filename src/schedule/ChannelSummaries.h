// The channel summary after the last date of a schedule: for the first ten channels met in
// CURRFIL, how many titles of the file are shown on each, how many showings the file holds for
// it and how many scenes this schedule showed on it; on the screen and, with hard copy, on a
// new printer page. Then a key returns to the menu.
#pragma once

#include <array>
#include <string>

#include "base/Program.h"
#include "platform/Platform.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

// The entries in summary order: one-character ids get a leading blank, then all are sorted by
// character code (empty entries first).
std::array<ChannelEntry, MaxSummaryChannels> SortedChannels(const ChannelTable& channels);

// 11 blanks, the two-character id and the three counts right-aligned in 16 columns each.
std::string ChannelSummaryRow(const ChannelEntry& entry);

// The summary (when any channel was met) and the closing prompt.
void ChannelSummaries(Program& program, Platform& io, ViewingSchedule& schedule);

}  // namespace kdl
