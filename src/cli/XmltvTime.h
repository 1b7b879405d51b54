// XMLTV times and the calendar arithmetic of the import.
//
// An XMLTV time is YYYYMMDDhhmm or YYYYMMDDhhmmss (second 60 for a leap second), then (after
// blanks or none) an offset +hhmm or -hhmm, or Z, or one of the common zone names (UTC, GMT,
// BST, CET, CEST, EST, EDT, CST, CDT, MST, MDT, PST, PDT), in any case; without either it is UTC.
// The seconds are dropped: the instant is that of the minute's start.
#pragma once

#include <optional>
#include <string_view>

namespace kdl::cli {

// The instant (seconds since 1970-01-01 00:00 UTC) of an XMLTV time; nullopt for anything else,
// an unknown zone name included.
std::optional<long long> ParseXmltvTime(std::string_view text);

// Days since 1970-01-01 of a date of the Gregorian calendar, and back.
long long DaysFromCivil(int year, int month, int day);
struct CivilDate {
  int year = 0, month = 0, day = 0;
};
CivilDate CivilFromDays(long long days);
int DaysInMonth(int year, int month);

}  // namespace kdl::cli
