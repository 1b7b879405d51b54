// The one clock: the current instant, the time of day and today's date, as the program reads
// them. Nothing outside the platform reads the system's time or the environment.
//
// The full-screen program reads the system's time in the local zone (TZ, or the system's zone)
// through a Clock, and nothing else: it has no settings. A subcommand takes its now and today
// from SubcommandNow and SubcommandToday, where SOURCE_DATE_EPOCH, when it is set, stands for
// now, so that a run can be repeated byte for byte; every subcommand takes them alike.
#pragma once

#include <string>

#include "records/Calendar.h"

namespace kdl {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, local time, in whole seconds.
  virtual int SecondsOfDay() = 0;
  // The local date as mm-dd-yyyy.
  virtual std::string Date() = 0;
  // How long until SecondsOfDay moves on (1 to 1000 milliseconds), so that a wait for the next
  // second need not look at the clock in between.
  virtual int MillisecondsToNextSecond() { return 1000; }
};

class SystemClock : public Clock {
 public:
  int SecondsOfDay() override;
  std::string Date() override;
  int MillisecondsToNextSecond() override;
};

// The system's time now, in seconds since 1970-01-01 00:00 UTC.
long long SystemSeconds();

// Now for a subcommand, in seconds since 1970-01-01 00:00 UTC: SOURCE_DATE_EPOCH when it is
// set (and not empty), else the system's time. Throws BadSetting (Environment.h) when it is set
// to anything but a number of seconds up to the end of the year 9999.
long long SubcommandNow();
// Today for a subcommand, the day its current month is taken from: the UTC date of
// SOURCE_DATE_EPOCH when it is set, else the local date now (TZ as it stands, or the system's
// zone; a zone given on a command line only converts a listing's times). Throws as above.
CalendarDate SubcommandToday();

}  // namespace kdl
