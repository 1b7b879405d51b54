// `KDL schedule`: the VIEWING SCHEDULE on standard output, exactly as the printer receives it
// when the user asks for hard copy on the setup form.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace kdl::cli {

extern const std::string_view ScheduleHelp;

// args[0] is the subcommand's name. Returns the exit status: 0 done (warnings alone leave it
// 0), 1 CURRFIL unreadable or the output not written, 2 a wrong command line, 3 more than 200
// titles in CURRFIL. Reads CURRFIL and LIBFIL of the current directory and takes no lock.
int RunScheduleCommand(std::span<char*> args, std::ostream& out, std::ostream& err);

}  // namespace kdl::cli
