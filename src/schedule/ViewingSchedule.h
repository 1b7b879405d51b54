// What one viewing schedule works on, from the setup form to the channel summaries. A schedule
// makes a fresh one each time the setup form opens: the output option goes back to screen only
// and the channel table is empty, while the settings that stay for the run (first weekday, time
// mode, dates) live in Program.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Tables.h"

namespace kdl {

enum class OutputOption {
  ScreenOnly,
  HardCopyAndScreen,  // every line also goes to the printer
};

// One CURRFIL record as the schedule holds it; its number is its position in the file, from 1.
struct ScheduleTitle {
  std::string title;               // blanks removed at both ends
  std::string data;                // the showtime list, trailing blanks removed
  std::vector<std::string> slots;  // its tokens in list order (empty after a syntax error)
};

// A channel of the summary; an empty id marks a free entry.
struct ChannelEntry {
  std::string id;  // as written in the token: one or two characters
  int titlesInFile = 0;
  int showingsInFile = 0;
  int scenesInSchedule = 0;
  bool currentTitle = false;  // the title being composed has been counted here
};

// The first MaxSummaryChannels channels met while composing, in the order met.
struct ChannelTable {
  std::array<ChannelEntry, MaxSummaryChannels> entries{};
  bool overflow = false;  // a further channel was met when every entry was taken

  // The entry of a channel (exact, case-sensitive), or null.
  ChannelEntry* Find(std::string_view id) {
    for (ChannelEntry& e : entries) {
      if (e.id.empty()) break;  // entries fill from the first
      if (e.id == id) return &e;
    }
    return nullptr;
  }
  bool HoldsAny() const { return !entries[0].id.empty(); }
};

// Hash and equality that take a string_view as well as a string, so a title read from LIBFIL can
// be looked up without making a copy of it.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The LIBFIL entries whose titles are CURRFIL titles. Only the first entry of a title is ever
// written under a showing, so that is the one kept; later ones are counted and listed.
struct LibraryMatches {
  int count = 0;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> firstData;

  // The data line of the title's first entry, or null when it has none.
  const std::string* DataFor(std::string_view title) const {
    auto found = firstData.find(title);
    return found == firstData.end() ? nullptr : &found->second;
  }
};

// One showing of the date being written: its token and the number of its title.
struct DayShowing {
  std::string_view token;  // points into the title's slots
  int title = 0;           // 1-based position in CURRFIL
  bool operator==(const DayShowing&) const = default;
};

struct ViewingSchedule {
  OutputOption output = OutputOption::ScreenOnly;
  std::array<std::string_view, 8> weekdayNames{};  // entries 1 to 7; date d is ((d - 1) mod 7) + 1
  std::vector<ScheduleTitle> titles;
  LibraryMatches library;
  ChannelTable channels;
  int totalShowings = 0;
  // The showings of each date in file order (title order, then slot order), made from the
  // composed slots the first time a date is collected, so that no date goes through them all.
  std::array<std::vector<DayShowing>, 40> showingsByDate{};
  bool showingsIndexed = false;
  bool headerWritten = false;
  int screenLineCount = 0;  // screen lines since the last pause

  bool Printing() const { return output == OutputOption::HardCopyAndScreen; }
  const ScheduleTitle& Title(int number) const { return titles[static_cast<size_t>(number - 1)]; }
  std::string_view WeekdayOf(int date) const {
    return weekdayNames[static_cast<size_t>((date - 1) % 7 + 1)];
  }
};

}  // namespace kdl
