#include "cli/XmltvTime.h"

#include <array>
#include <utility>

namespace kdl::cli {
namespace {

bool ReadNumber(std::string_view text, size_t at, size_t digits, int& value) {
  if (at + digits > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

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

long long DaysFromCivil(int year, int month, int day) {
  const long long y = month <= 2 ? year - 1 : year;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  return {year, month, day};
}

int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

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
  if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (!ReadNumber(text, at, 2, second)) return std::nullopt;
    at += 2;
  }
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::string_view zone = text.substr(at);
  while (!zone.empty() && (zone.front() == ' ' || zone.front() == '\t')) zone.remove_prefix(1);
  int offset = 0;  // minutes east of UTC
  if (!zone.empty() && (zone[0] == '+' || zone[0] == '-')) {
    int hh, mm;
    if (zone.size() != 5 || !ReadNumber(zone, 1, 2, hh) || !ReadNumber(zone, 3, 2, mm) || hh > 23 ||
        mm > 59) {
      return std::nullopt;
    }
    offset = (hh * 60 + mm) * (zone[0] == '-' ? -1 : 1);
  } else if (!zone.empty()) {
    std::optional<int> named = ZoneOffset(zone);
    if (!named) return std::nullopt;
    offset = *named;
  }
  // Seconds are dropped, so that a leap second (second 60) stays in its minute.
  const long long local = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60;
  return local - offset * 60LL;
}

}  // namespace kdl::cli
