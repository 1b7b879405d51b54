#include "platform/time/Clock.h"

#include <ctime>

#include "records/Calendar.h"

namespace kdl {

namespace {
std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts;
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
  std::tm t = LocalNow();
  return FormatMmDdYyyy({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday});
}

}  // namespace kdl
