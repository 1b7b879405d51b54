/*
 * Settles what "now" and "today" are and reads small numbers from option texts. NowSeconds and
 * Today both ask SourceDateEpoch first and turn to the system clock only when it gives nothing, so
 * one variable fixes both. The parsers share Whole, which takes the entire text or nothing.
 */
#include "cli/ScheduleMonth.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace kdl::cli {

namespace {

template <class Number>
std::optional<Number> Whole(std::string_view text) {
  Number n{};
  // For a signed type from_chars would accept a leading minus, so signs are refused here; "-5"
  // gives nullopt.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<long long> SourceDateEpoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  // A variable set to an empty text counts as not set.
  if (text == nullptr || *text == '\0') return std::nullopt;
  const std::optional<long long> seconds = Whole<long long>(text);
  // Beyond the year 9999 nothing can be written as a date of four digits.
  if (!seconds || *seconds > 253402300799LL) {
    throw std::invalid_argument("SOURCE_DATE_EPOCH is not a number of seconds: " +
                                std::string(text));
  }
  return seconds;
}

long long NowSeconds() {
  if (const auto epoch = SourceDateEpoch()) return *epoch;
  return static_cast<long long>(std::time(nullptr));
}

CalendarDate Today() {
  if (const auto epoch = SourceDateEpoch()) return UtcDateOf(*epoch);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string UtcStamp(long long secondsSinceEpoch) {
  const CalendarDate date = UtcDateOf(secondsSinceEpoch);
  // What is left is the second within the day: 34200 gives 34200 / 3600 = 9 hours, 570 % 60 = 30
  // minutes and 0 seconds, written 093000.
  const long long time = secondsSinceEpoch - DaysFromCivil(date) * 86400;
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", date.year, date.month, date.day,
                static_cast<int>(time / 3600), static_cast<int>(time / 60 % 60),
                static_cast<int>(time % 60));
  return text;
}

std::optional<int> ParseScheduleDate(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  const auto d = Whole<int>(text);
  if (!d || *d > 39) return std::nullopt;
  return d;
}

std::optional<int> ParseMinutes(std::string_view text) {
  const auto n = Whole<int>(text);
  if (!n || *n > 7 * 24 * 60) return std::nullopt;
  return n;
}

}  // namespace kdl::cli
