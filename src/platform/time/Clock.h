// The time of day and the date, as the program reads them.
#pragma once

#include <string>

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

}  // namespace kdl
