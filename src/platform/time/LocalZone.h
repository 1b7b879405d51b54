// The user's time zone: instants turned into the local date and time, with daylight saving time
// as the system's zone data says.
//
// The zone is the process's own (the TZ variable, or the system's zone when TZ is not set); a
// named zone is put into TZ for the rest of the run, so only one zone is in use at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/time/ZoneCheck.h"
#include "records/Calendar.h"

namespace kdl {

class LocalZone {
 public:
  // The zone of TZ as it stands (the system's zone when TZ is unset).
  LocalZone();
  // The zone `name` ("Europe/London", "America/New_York", "UTC", "EST5EDT" ...); nullopt when
  // it names no zone (ZoneCheck.h says what a zone is). It becomes the process's zone: a
  // subcommand takes today's date (Clock.h) before it names one.
  static std::optional<LocalZone> Named(const std::string& name);
  // True when TZ as it stands names a zone (unset and empty count as known).
  static bool EnvironmentZoneIsKnown();

  // The local date and time of an instant (seconds since 1970-01-01 00:00 UTC).
  LocalDateTime At(long long utcSeconds) const;

 private:
  std::vector<LeapSecond> leapSeconds_;  // of a zone that counts them
};

}  // namespace kdl
