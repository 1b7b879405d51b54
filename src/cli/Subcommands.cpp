// The table of subcommands: one row each, in the order `KDL --help` lists them.
#include <vector>

#include "cli/CommandLine.h"

namespace kdl::cli {

std::span<const Subcommand> Subcommands() {
  static const std::vector<Subcommand> rows = {};
  return rows;
}

}  // namespace kdl::cli
