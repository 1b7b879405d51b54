// The command line of import-xmltv: its options, read into ImportSettings.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/Calendar.h"

namespace kdl::cli {

struct ImportSettings {
  std::vector<std::string> titles;
  bool newOnly = false;
  std::optional<YearMonth> month;
  std::optional<std::string> tz;
  std::vector<std::string> maps;
  std::optional<std::string> mapFile;
  bool listChannels = false;
  bool dryRun = false;
  std::optional<std::string> wantedFile;
  bool listRules = false;
  std::string file;  // empty: none (--list-rules alone)
};

// The options and operands; throws UsageError for a wrong command line.
ImportSettings ReadSettings(std::span<char*> args);

}  // namespace kdl::cli
