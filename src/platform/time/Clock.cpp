#include "platform/time/Clock.h"

#include <charconv>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/time/Environment.h"

namespace kdl {

namespace {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts;
}

CalendarDate DateOf(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

// The seconds of SOURCE_DATE_EPOCH; nullopt when it is not set.
std::optional<long long> SourceDateEpoch() {
  const char* text = SourceDateEpochSetting();
  if (text == nullptr || *text == '\0') return std::nullopt;
  const std::string_view digits(text);
  long long seconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  // Beyond the year 9999 nothing can be written as a date of four digits.
  if (digits.front() == '-' || error != std::errc{} || end != digits.data() + digits.size() ||
      seconds > 253402300799LL) {
    throw BadSetting("SOURCE_DATE_EPOCH is not a number of seconds: " + std::string(digits));
  }
  return seconds;
}

}  // namespace

int SystemClock::SecondsOfDay() {
  std::tm t = LocalNow();
  return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

int SystemClock::MillisecondsToNextSecond() {
  // Local time moves on to its next second when the system's time does.
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 1000;
  return 1000 - static_cast<int>(now.tv_nsec / 1000000);
}

std::string SystemClock::Date() {
  return FormatMmDdYyyy(DateOf(LocalNow()));
}

long long SystemSeconds() {
  return static_cast<long long>(std::time(nullptr));
}

long long SubcommandNow() {
  if (const std::optional<long long> epoch = SourceDateEpoch()) return *epoch;
  return SystemSeconds();
}

CalendarDate SubcommandToday() {
  if (const std::optional<long long> epoch = SourceDateEpoch()) return UtcDateOf(*epoch);
  return DateOf(LocalNow());
}

}  // namespace kdl
