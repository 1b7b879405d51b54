/*
 * Parses an XMLTV time, digits from year to minute with optional seconds and zone, into a count of
 * seconds in UTC. The fields are read at fixed positions and checked for range, then the zone's
 * offset is taken off; anything malformed gives nullopt.
 */
#include "cli/XmltvTime.h"

#include <array>
#include <utility>

#include "records/Calendar.h"

namespace kdl::cli {
namespace {

// Reads exactly `digits` decimal digits; on failure `value` may hold a partial number, so callers
// must test the result first.
bool ReadNumber(std::string_view text, size_t at, size_t digits, int& value) {
  if (at + digits > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Only `a` is raised to upper case, so `b` must be upper case already, as the names in the zone
// table are: "cest" finds "CEST".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// The offsets of the zone names in use in listings, in minutes east of UTC, in any case; "Z"
// is UTC, as the XMLTV tools read it.
std::optional<int> ZoneOffset(std::string_view zone) {
  static constexpr std::array<std::pair<std::string_view, int>, 14> zones{{
      {"Z", 0},
      {"UTC", 0},
      {"GMT", 0},
      {"BST", 60},
      {"CET", 60},
      {"CEST", 120},
      {"EST", -300},
      {"EDT", -240},
      {"CST", -360},
      {"CDT", -300},
      {"MST", -420},
      {"MDT", -360},
      {"PST", -480},
      {"PDT", -420},
  }};
  for (const auto& [name, offset] : zones) {
    if (SameLetters(zone, name)) return offset;
  }
  return std::nullopt;
}

}  // namespace

std::optional<long long> ParseXmltvTime(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  int year, month, day, hour, minute, second = 0;
  if (!ReadNumber(text, 0, 4, year) || !ReadNumber(text, 4, 2, month) ||
      !ReadNumber(text, 6, 2, day) || !ReadNumber(text, 8, 2, hour) ||
      !ReadNumber(text, 10, 2, minute)) {
    return std::nullopt;
  }
  size_t at = 12;
  // Seconds are optional but need both digits; a lone 13th digit is refused.
  if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (!ReadNumber(text, at, 2, second)) return std::nullopt;
    at += 2;
  }
  const CalendarDate date{year, month, day};
  if (!IsValidDate(date) || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  // `at` cannot be past the end here, since the reads above proved that the digits are there.
  std::string_view zone = text.substr(at);
  while (!zone.empty() && (zone.front() == ' ' || zone.front() == '\t')) zone.remove_prefix(1);
  int offset = 0;  // minutes east of UTC
  if (!zone.empty() && (zone[0] == '+' || zone[0] == '-')) {
    int hh, mm;
    // A sign and four digits exactly, so "+01:00" is refused.
    if (zone.size() != 5 || !ReadNumber(zone, 1, 2, hh) || !ReadNumber(zone, 3, 2, mm) || hh > 23 ||
        mm > 59) {
      return std::nullopt;
    }
    // The sign covers the minutes too: "-0330" is -210, not -150.
    offset = (hh * 60 + mm) * (zone[0] == '-' ? -1 : 1);
  } else if (!zone.empty()) {
    std::optional<int> named = ZoneOffset(zone);
    if (!named) return std::nullopt;
    offset = *named;
  }
  // Seconds are dropped, so that a leap second (second 60) stays in its minute.
  const long long local = DaysFromCivil(date) * 86400 + hour * 3600 + minute * 60;
  // East of UTC is ahead, so the offset is subtracted: 12:00 +0200 is 10:00 UTC. A time without a
  // zone counts as UTC.
  return local - offset * 60LL;
}

}  // namespace kdl::cli
