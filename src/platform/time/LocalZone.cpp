#include "platform/time/LocalZone.h"

#include <cctype>
#include <ctime>

#include "platform/files/InputFile.h"
#include "platform/time/Environment.h"

namespace kdl {

namespace {

// A POSIX zone rule such as "EST5EDT" or "<+03>-3": a name and an offset.
bool IsPosixRule(const std::string& tz) {
  size_t i = 0;
  if (!tz.empty() && tz[0] == '<') {
    i = tz.find('>');
    if (i == std::string::npos) return false;
    ++i;
  } else {
    while (i < tz.size() && std::isalpha(static_cast<unsigned char>(tz[i]))) ++i;
    if (i < 3) return false;
  }
  if (i < tz.size() && (tz[i] == '+' || tz[i] == '-')) ++i;
  return i < tz.size() && std::isdigit(static_cast<unsigned char>(tz[i]));
}

bool IsKnown(std::string tz) {
  if (tz.empty()) return true;  // UTC
  if (tz[0] == ':') tz.erase(0, 1);
  if (tz.empty()) return true;
  if (tz[0] == '/') return FileExists(tz);
  if (tz.find("..") == std::string::npos) {
    const char* dir = ZoneDirectorySetting();
    const std::string base = dir && *dir ? dir : "/usr/share/zoneinfo";
    if (FileExists(base + "/" + tz)) return true;
  }
  return IsPosixRule(tz);
}

}  // namespace

LocalZone::LocalZone() {
  tzset();
}

std::optional<LocalZone> LocalZone::Named(const std::string& name) {
  if (name.empty() || !IsKnown(name)) return std::nullopt;
  SetZoneSetting(name);
  return LocalZone();
}

bool LocalZone::EnvironmentZoneIsKnown() {
  const char* tz = ZoneSetting();
  return !tz || IsKnown(tz);
}

LocalDateTime LocalZone::At(long long utcSeconds) const {
  const std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min};
}

}  // namespace kdl
