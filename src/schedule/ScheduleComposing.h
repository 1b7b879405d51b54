// Composing a schedule: every showtime list of CURRFIL is split into its tokens, checked and
// counted per channel; then, date by date, the showings of the date are collected and put in
// time order.
#pragma once

#include <string_view>
#include <vector>

#include "base/Program.h"
#include "platform/Platform.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

// Counts a token's channel: a new channel takes the first free entry, an eleventh one only sets
// the overflow flag. A title counts once per channel.
void CountChannel(ChannelTable& channels, std::string_view id);
void ClearCurrentTitleFlags(ChannelTable& channels);

// Fills the title's slots from its data line and counts the channels of its tokens. False at
// the first token that breaks the token rules or beyond MaxShowtimesPerTitle; tokens counted
// before it stay counted.
bool ComposeTitle(ScheduleTitle& title, ChannelTable& channels);

// The blanks on each side of the syntax-error message: half of (56 - L), rounded up, where L is
// the length of the title cut to 51 characters.
int SyntaxErrorPadding(std::string_view title);

// The composing pass with its progress dots, the syntax-error prompt (Return drops the title from
// this schedule, Esc abandons it), the totals line and the 3-second pause.
void ComposeShowings(Program& program, Platform& io, ViewingSchedule& schedule);

// The showings of one date in file order (title order, then slot order), at most MaxTitlesPerDay;
// a further one brings the overflow prompt (Return leaves the rest of the date out, Esc abandons
// the schedule). The first showing of the schedule writes the schedule's header.
std::vector<DayShowing> CollectDayShowings(Program& program, Platform& io,
                                           ViewingSchedule& schedule, int date);

// Ascending by time, by an exchange sort that swaps equal keys too: showings at the same time end
// up in the reverse of their collection order.
void OrderDayShowings(std::vector<DayShowing>& day);

}  // namespace kdl
