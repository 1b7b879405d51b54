// A title file read or replaced whole, for the subcommands that work without the screen: the
// same channels, record format and atomic replacement as every rewrite of the screens.
#pragma once

#include <string_view>
#include <vector>

#include "platform/Disk.h"

namespace kdl {

// Every record of the file, in order; a missing file holds none. Throws DiskFailure.
std::vector<TitleRecord> ReadTitleFile(Disk& disk, std::string_view name, int channel = 1);

// Replaces the file with these records in one step (written beside it, then put in its place):
// the file holds either its old or its whole new content. Throws DiskFailure, leaving the file
// as it was.
void ReplaceTitleFile(Disk& disk, std::string_view name, const std::vector<TitleRecord>& records,
                      int channel = 1);

}  // namespace kdl
