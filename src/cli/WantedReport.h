// What the import says of WANTED: the rules as it understood them (--list-rules), and how
// first= can keep the busiest titles in bounds when CURRFIL would hold too many records.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/WantedTitles.h"
#include "platform/files/Disk.h"

namespace kdl::cli {

// Each rule on two lines: where it stands, its title key and the title it stores under, then
// its options; with `takes`, also how many programmes each took. `given` is --wanted-file.
void ListWantedRules(std::ostream& out, const std::optional<std::string>& given,
                     const WantedTitles& wanted, const std::vector<long>* takes);

// The five titles of `records` with the most showings, with their counts (UTF-8), and a line of
// WANTED that would bound the first: "the titles with the most showings are ...".
std::string MostShownHint(const std::vector<TitleRecord>& records);

}  // namespace kdl::cli
