// The table of subcommands: one row each, in the order `KDL --help` lists them.
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ExportIcal.h"
#include "cli/ImportXmltv.h"
#include "cli/RollCommand.h"
#include "cli/ScheduleCommand.h"

namespace kdl::cli {

std::span<const Subcommand> Subcommands() {
  static const std::vector<Subcommand> rows = {
      ImportXmltvSubcommand,
      RollSubcommand,
      ScheduleSubcommand,
      ExportIcalSubcommand,
  };
  return rows;
}

}  // namespace kdl::cli
