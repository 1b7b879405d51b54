// A title file read or replaced whole, for the subcommands that work without the screen: the
// same channels, record format and atomic replacement as every rewrite of the screens.
#pragma once

#include <string_view>
#include <vector>

#include "platform/files/Disk.h"

namespace kdl {

// Every record of the file, in order; a missing file holds none. Lines are cut to 255
// characters or held whole, as `length` asks (whole where the records are written back).
// Throws DiskFailure.
std::vector<TitleRecord> ReadTitleFile(Disk& disk, std::string_view name, LineLength length,
                                       int channel = 1);

// Replaces the file with these records (each line followed by CR LF) in one step (written beside
// it, then put in its place): the file holds either its old or its whole new content. Returns
// how many other names (hard links) the file had, which keep the old content (for a warning:
// OtherNamesWarning). Throws DiskFailure, leaving the file as it was.
unsigned long ReplaceTitleFile(Disk& disk, std::string_view name,
                               const std::vector<TitleRecord>& records, int channel = 1);

}  // namespace kdl
