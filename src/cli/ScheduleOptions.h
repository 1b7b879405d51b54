// The options that `KDL schedule` and `KDL export-ical` share: the month, the range of dates
// and the clock format, read with getopt_long as every subcommand reads its options.
#pragma once

#include <getopt.h>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Tables.h"
#include "cli/ScheduleMonth.h"

namespace kdl::cli {

// The status of a wrong command line.
inline constexpr int StatusUsage = 2;

// A wrong command line: one line on standard error with the usage, exit 2.
struct BadCommandLine : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Option ids above every character, for options that have no short form.
enum ScheduleOptionId {
  OptMonth = 256,
  OptFrom,
  OptTo,
  Opt24h,
  OptDuration,
  OptAlarm,
  OptHelp,
};

struct ScheduleRange {
  std::optional<YearMonth> month;  // the current month when not given
  int from = 1;
  int to = 32;
  int timeMode = TimeCivilian;
};

// Takes one of the shared options (true), or leaves it to the caller (false).
bool TakeRangeOption(int id, const char* value, ScheduleRange& range);

// Runs getopt_long over the arguments (args[0] the subcommand's name), calling take(id, value)
// for each option; a wrong option, a missing value or an operand throws BadCommandLine. True
// when --help was asked for.
template <class Take>
bool ReadOptions(std::span<char*> args, const std::vector<option>& longOptions,
                 const char* shortOptions, Take&& take) {
  std::vector<char*> argv(args.begin(), args.end());
  argv.push_back(nullptr);
  std::vector<option> table = longOptions;
  table.push_back({"help", no_argument, nullptr, OptHelp});
  table.push_back({nullptr, 0, nullptr, 0});
  std::string shorts = std::string(":") + shortOptions;  // a leading colon: missing values told
  optind = 0;                                            // start afresh (GNU)
  opterr = 0;
  bool help = false;
  for (;;) {
    int index = -1;
    const int id = getopt_long(static_cast<int>(args.size()), argv.data(), shorts.c_str(),
                               table.data(), &index);
    if (id == -1) break;
    if (id == OptHelp) {
      help = true;
    } else if (id == '?') {
      throw BadCommandLine(optopt != 0 ? std::string("unknown option -") + static_cast<char>(optopt)
                                       : "unknown option " + std::string(argv[optind - 1]));
    } else if (id == ':') {
      throw BadCommandLine("option " + std::string(argv[optind - 1]) + " needs a value");
    } else {
      take(id, optarg);
    }
  }
  if (optind < static_cast<int>(args.size())) {
    throw BadCommandLine("unexpected argument " + std::string(argv[optind]));
  }
  return help;
}

// The month asked for, or today's.
YearMonth MonthOf(const ScheduleRange& range, CalendarDate today);

}  // namespace kdl::cli
