/*
 * Hands the process environment through as getenv gives it; the pointers are not copies, so a
 * later SetZoneSetting can invalidate one taken from ZoneSetting.
 */
#include "platform/time/Environment.h"

#include <cstdlib>

namespace kdl {

const char* SourceDateEpochSetting() {
  return std::getenv("SOURCE_DATE_EPOCH");
}

const char* ZoneSetting() {
  return std::getenv("TZ");
}

const char* ZoneDirectorySetting() {
  return std::getenv("TZDIR");
}

const char* TerminalTypeSetting() {
  return std::getenv("TERM");
}

const char* EscDelaySetting() {
  return std::getenv("ESCDELAY");
}

void SetZoneSetting(const std::string& zone) {
  setenv("TZ", zone.c_str(), 1);
}

}  // namespace kdl
