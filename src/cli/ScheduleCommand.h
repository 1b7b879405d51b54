// `KDL schedule`: the VIEWING SCHEDULE on standard output, exactly as the printer receives it
// when the user asks for hard copy on the setup form.
#pragma once

#include <span>

#include "cli/CommandLine.h"

namespace kdl::cli {

// Its row of the subcommand table.
extern const Subcommand ScheduleSubcommand;

// Exit status: 0 done (warnings alone leave it 0), 1 CURRFIL unreadable or the output not
// written, 2 a wrong command line, 3 more than 200 titles in CURRFIL. Reads CURRFIL and LIBFIL
// of the current directory and takes no lock.
int RunScheduleCommand(std::span<char*> args, const Subcommand& self, Streams& io);

}  // namespace kdl::cli
