// `KDL roll`: CURRFIL moved on from its month (MONTH, or --from-month) to a later one (--month,
// or the current month): the showings before the new month's 1st dropped, the others' dates
// lowered (MonthRoll.h), the file before the roll kept as CURRFIL.BAK, and CURRFIL and MONTH
// written as one, under the one-writer lock.
#pragma once

#include <span>
#include <string_view>

#include "cli/CommandLine.h"
#include "platform/files/FileSystem.h"

namespace kdl::cli {

// Its row of the subcommand table.
extern const Subcommand RollSubcommand;

// Exit status: 0 done (or nothing to do), 1 CURRFIL or MONTH could not be read or written
// (CURRFIL and MONTH as they were), 2 a wrong command line or months that do not allow the
// roll, 4 another KDL holds the directory.
int RunRollCommand(std::span<char*> args, const Subcommand& self, Streams& io);
// The same over a chosen file system under the files (a test's, which fails on demand).
int RunRollOn(FileSystem& files, std::span<char*> args, const Subcommand& self, Streams& io);

}  // namespace kdl::cli
