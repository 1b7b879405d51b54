/*
 * Turns the arguments of the import command into one ImportSettings, or throws UsageError.
 * ReadSettings takes the options in a single loop, then the operands, and tests combinations only
 * after that, so the order in which options were typed does not matter to those tests. A repeated
 * --title or --map adds to its list, while for the other options with a value the last one given
 * stands.
 */
#include "cli/ImportSettings.h"

#include "cli/CommandLine.h"
#include "cli/MonthRules.h"
#include "cli/TitleMatcher.h"

namespace kdl::cli {
namespace {

// The ids start at 256, so none equals a single character's code or the -1 that ends the loop in
// ReadSettings.
enum OptionId {
  OptTitle = 256,
  OptNewOnly,
  OptMonth,
  OptTz,
  OptMap,
  OptMapFile,
  OptListChannels,
  OptDryRun,
  OptWantedFile,
  OptListRules,
};

constexpr OptionReader::Option Options[] = {
    {"title", true, OptTitle},
    {"new-only", false, OptNewOnly},
    {"month", true, OptMonth},
    {"tz", true, OptTz},
    {"map", true, OptMap},
    {"map-file", true, OptMapFile},
    {"list-channels", false, OptListChannels},
    {"dry-run", false, OptDryRun},
    {"wanted-file", true, OptWantedFile},
    {"list-rules", false, OptListRules},
};

// The listing's times are turned into dates from 1900 on.
YearMonth ListingMonth(const std::string& text) {
  return MonthOption("--month", text, 1900);
}

}  // namespace

ImportSettings ReadSettings(std::span<char*> args) {
  ImportSettings s;
  OptionReader reader(args, Options);
  for (int id; (id = reader.Next()) != -1;) {
    switch (id) {
      case OptTitle:
        (void)WantedTitle(reader.Value());  // a title it can store, or a wrong command line
        s.titles.push_back(reader.Value());
        break;
      case OptNewOnly:
        s.newOnly = true;
        break;
      case OptMonth:
        s.month = ListingMonth(reader.Value());
        break;
      case OptTz:
        s.tz = reader.Value();
        break;
      case OptMap:
        s.maps.push_back(reader.Value());
        break;
      case OptMapFile:
        s.mapFile = reader.Value();
        break;
      case OptListChannels:
        s.listChannels = true;
        break;
      case OptDryRun:
        s.dryRun = true;
        break;
      case OptWantedFile:
        s.wantedFile = reader.Value();
        break;
      case OptListRules:
        s.listRules = true;
        break;
      default:
        break;
    }
  }
  const std::vector<std::string> operands = reader.Operands();
  // Only --list-rules can go without a listing: file then stays empty, and the rules are listed
  // without counting programmes.
  if (operands.empty() && !s.listRules) {
    throw UsageError("the XMLTV FILE is missing (- for standard input)");
  }
  if (operands.size() > 1) throw UsageError("one FILE only, not '" + operands[1] + "' as well");
  if (!operands.empty()) s.file = operands[0];
  if (s.listRules && s.listChannels) throw UsageError("--list-rules or --list-channels, not both");
  // Standard input can be read through just once. Without --wanted-file the optional is empty and
  // compares unequal to "-".
  if (s.file == "-" && s.wantedFile == "-") {
    throw UsageError("standard input can be the listing or the WANTED file, not both");
  }
  return s;
}

}  // namespace kdl::cli
