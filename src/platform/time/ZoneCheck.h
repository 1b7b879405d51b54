// Which time zone a TZ value names, checked before the C library is given it: the C library
// takes anything it cannot read (a directory such as "Europe", a file that is no zone file, a
// misspelt rule) for UTC without a word, which would move every time by the zone's offset.
//
// A zone is one of:
//   - a zone file of the system's zone data by name ("Europe/Berlin", under TZDIR or
//     /usr/share/zoneinfo), never a name with a ".." part that leads out of that folder;
//   - a zone file by absolute path ("/etc/localtime", or ":/etc/localtime");
//   - a POSIX rule ("UTC0", "EST5EDT,M3.2.0,M11.1.0", "<+0330>-3:30").
// A zone file is a regular file that starts with "TZif". The empty value is UTC; an unset TZ
// is the system's zone (/etc/localtime, or UTC where there is none).
//
// Zone files that count leap seconds (the "right/" zones) make the C library read the clock's
// seconds as if they counted leap seconds too, so every local time comes out some seconds
// early (14:00 as 13:59:33), and past the last entry of their leap second table the C library
// may read their rule for the years to come wrongly (summer time in January). Such a zone is
// taken as its twin without leap seconds, the file of the same name outside "right/", which
// gives the same wall-clock times. Where no twin is found, its leap second table is read, so
// that the instants are put onto that scale first.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kdl {

// One row of a zone file's leap second table: from `at` (on the zone's scale, which counts
// leap seconds) on, `total` leap seconds have been inserted.
struct LeapSecond {
  long long at = 0;
  long long total = 0;
};

struct ZoneFacts {
  std::vector<LeapSecond> leapSeconds;  // empty for zones without them, and where there is a twin
  std::string twin;  // the twin zone file to give the C library instead, as a full path
};

// What `tz` (a TZ value that is set) names; nullopt when it names no zone. `zoneDirectory` is
// the folder of the system's zone data.
std::optional<ZoneFacts> CheckZone(const std::string& tz, const std::string& zoneDirectory);

// The system's zone, for an unset TZ: /etc/localtime.
ZoneFacts SystemZoneFacts();

// True when `text` is a POSIX zone rule in full ("EST5EDT", "CET-1CEST,M3.5.0,M10.5.0/3").
bool IsPosixZoneRule(const std::string& text);

// The instant `posixSeconds` (which counts no leap seconds) on the scale of a zone with this
// leap second table.
long long WithLeapSeconds(const std::vector<LeapSecond>& table, long long posixSeconds);

}  // namespace kdl
