/*
 * Turns the shared option texts into a ScheduleRange, and wrong input or a failed schedule into
 * exceptions that carry the message. TakeRangeOption is called once for each option found;
 * RefuseOperands follows when the options are used up.
 */
#include "cli/ScheduleOptions.h"

#include <charconv>

#include "cli/MonthRules.h"

namespace kdl::cli {

namespace {

// A number of decimal digits and nothing else.
std::optional<int> Whole(std::string_view text) {
  int n = 0;
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  // Digits too large for an int set error, and a trailing character leaves end short of the text's
  // end; both give nullopt.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<int> ParseScheduleDate(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  const auto d = Whole(text);
  if (!d || *d > 39) return std::nullopt;
  return d;
}

std::optional<int> ParseMinutes(std::string_view text) {
  const auto n = Whole(text);
  if (!n || *n > 7 * 24 * 60) return std::nullopt;
  return n;
}

bool TakeRangeOption(int id, const std::string& value, ScheduleRange& range) {
  switch (id) {
    case OptMonth:
      range.month = MonthOption("--month", value);
      return true;
    // Both options share one branch, and the id picks the name in the message and the field that
    // is set. A 00 is stored as 0, and a first date after the last is let through unchanged.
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
    // Ids such as OptDuration and OptAlarm end here, for the caller to handle.
    default:
      return false;
  }
}

void RefuseOperands(const OptionReader& reader) {
  const std::vector<std::string> operands = reader.Operands();
  if (!operands.empty()) throw UsageError("unexpected argument '" + operands.front() + "'");
}

void FailUnlessDone(const UnattendedEnd& end) {
  if (end.status != ExitDone) throw CommandFailure(end.status, end.report);
}

}  // namespace kdl::cli
