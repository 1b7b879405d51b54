#include "cli/ScheduleOptions.h"

namespace kdl::cli {

bool TakeRangeOption(int id, const std::string& value, ScheduleRange& range) {
  switch (id) {
    case OptMonth:
      range.month = ParseYearMonth(value);
      if (!range.month) throw UsageError("--month takes a month as YYYY-MM, not '" + value + "'");
      return true;
    case OptFrom:
    case OptTo: {
      const std::optional<int> date = ParseScheduleDate(value);
      if (!date) {
        throw UsageError(std::string(id == OptFrom ? "--from" : "--to") +
                         " takes a date from 00 (counts as 01) to 39, not '" + value + "'");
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

void RefuseOperands(const OptionReader& reader) {
  const std::vector<std::string> operands = reader.Operands();
  if (!operands.empty()) throw UsageError("unexpected argument '" + operands.front() + "'");
}

YearMonth ChosenMonth(const ScheduleRange& range, CalendarDate today) {
  return range.month ? *range.month : MonthOf(today);
}

}  // namespace kdl::cli
