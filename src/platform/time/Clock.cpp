#include "platform/time/Clock.h"

#include <cstdio>
#include <ctime>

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
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", (t.tm_mon + 1) % 100, t.tm_mday % 100,
                (t.tm_year + 1900) % 10000);
  return text;
}

}  // namespace kdl
