// The options that `KDL schedule` and `KDL export-ical` share: the month, the range of dates
// and the clock format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Tables.h"
#include "cli/CommandLine.h"
#include "records/Calendar.h"
#include "schedule/UnattendedSchedule.h"

namespace kdl::cli {

// Option ids above every character, for options that have no short form.
enum ScheduleOptionId {
  OptMonth = 256,
  OptFrom,
  OptTo,
  Opt24h,
  OptDuration,
  OptAlarm,
};

struct ScheduleRange {
  std::optional<YearMonth> month;  // --month: CURRFIL's month when not given (MonthRules.h)
  int from = 1;
  int to = 32;
  int timeMode = TimeCivilian;
};

// The shared options, for an OptionReader.
inline const std::vector<OptionReader::Option> RangeOptions = {
    {"month", true, OptMonth},
    {"from", true, OptFrom},
    {"to", true, OptTo},
    {"24h", false, Opt24h},
};

// Takes one of the shared options (true), or leaves it to the caller (false). A wrong value
// throws UsageError.
bool TakeRangeOption(int id, const std::string& value, ScheduleRange& range);

// A schedule date of one or two digits, 00 to 39.
std::optional<int> ParseScheduleDate(std::string_view text);
// A whole number of minutes, 0 to 10080 (a week).
std::optional<int> ParseMinutes(std::string_view text);

// Operands are not taken: the first one throws UsageError.
void RefuseOperands(const OptionReader& reader);

// A schedule that did not go through ends the subcommand with its status and report.
void FailUnlessDone(const UnattendedEnd& end);

}  // namespace kdl::cli
