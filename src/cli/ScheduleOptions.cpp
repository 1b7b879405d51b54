#include "cli/ScheduleOptions.h"

namespace kdl::cli {

bool TakeRangeOption(int id, const char* value, ScheduleRange& range) {
  const std::string text = value == nullptr ? "" : value;
  switch (id) {
    case OptMonth:
      range.month = ParseMonth(text);
      if (!range.month)
        throw BadCommandLine("--month takes a month as YYYY-MM, not '" + text + "'");
      return true;
    case OptFrom:
    case OptTo: {
      const std::optional<int> date = ParseScheduleDate(text);
      if (!date) {
        throw BadCommandLine(std::string(id == OptFrom ? "--from" : "--to") +
                             " takes a date from 01 to 39, not '" + text + "'");
      }
      (id == OptFrom ? range.from : range.to) = *date;
      return true;
    }
    case Opt24h:
      range.timeMode = TimeMilitary;
      return true;
    default:
      return false;
  }
}

YearMonth MonthOf(const ScheduleRange& range, CalendarDate today) {
  return range.month ? *range.month : YearMonth{today.year, today.month};
}

}  // namespace kdl::cli
