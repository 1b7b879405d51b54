#include "platform/time/LocalZone.h"

#include <ctime>

#include "platform/time/Environment.h"
#include "platform/time/ZoneCheck.h"

namespace kdl {

namespace {

std::string ZoneDirectory() {
  const char* dir = ZoneDirectorySetting();
  return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// The facts of TZ as it stands; nullopt when it names no zone.
std::optional<ZoneFacts> EnvironmentZone() {
  const char* tz = ZoneSetting();
  if (!tz) return SystemZoneFacts();
  return CheckZone(tz, ZoneDirectory());
}

}  // namespace

LocalZone::LocalZone() {
  std::optional<ZoneFacts> facts = EnvironmentZone();
  // A zone that counts leap seconds is given to the C library as its twin without them.
  if (facts && !facts->twin.empty()) SetZoneSetting(":" + facts->twin);
  tzset();
  if (facts) leapSeconds_ = std::move(facts->leapSeconds);
}

std::optional<LocalZone> LocalZone::Named(const std::string& name) {
  if (name.empty() || !CheckZone(name, ZoneDirectory())) return std::nullopt;
  SetZoneSetting(name);
  return LocalZone();
}

bool LocalZone::EnvironmentZoneIsKnown() {
  return EnvironmentZone().has_value();
}

LocalDateTime LocalZone::At(long long utcSeconds) const {
  // Zones that count leap seconds read the instant on their own scale.
  const std::time_t t = static_cast<std::time_t>(
      leapSeconds_.empty() ? utcSeconds : WithLeapSeconds(leapSeconds_, utcSeconds));
  std::tm tm{};
  localtime_r(&t, &tm);
  return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min};
}

}  // namespace kdl
