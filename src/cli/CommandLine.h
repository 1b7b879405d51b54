// The command line: `KDL` alone is the full-screen program (main never calls in here then);
// `KDL --help`, `KDL --version` and `KDL SUBCOMMAND [OPTION]... [ARGUMENT]...` are handled here,
// without a terminal. Subcommands are rows of one table (Subcommands.cpp): adding one is one row.
//
// Conventions of every subcommand (GNU getopt_long): long options take their value after "=" or
// as the next argument; `--help` prints the subcommand's help and `--version` the program's
// version on standard output, and both exit 0; a wrong command line prints one line on standard
// error, "KDL NAME: what is wrong (usage: ...)", and exits 2. Data goes to standard output,
// messages to standard error; a subcommand that fails throws a CommandFailure
// (CommandFailure.h), which the front turns into "KDL NAME: message" and the exit status.
#pragma once

#include <getopt.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandFailure.h"

namespace kdl::cli {

// Exit statuses of the subcommands (listed in kdl.1).
inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;          // input unreadable or bad, or a file not written
inline constexpr int ExitUsage = 2;           // a wrong command line
inline constexpr int ExitTooManyRecords = 3;  // CURRFIL would hold more records than allowed
inline constexpr int ExitLocked = 4;          // another KDL works in the directory
// CURRFIL was written, but standard output failed after it (the report's last line is lost).
inline constexpr int ExitWrittenUnreported = 5;
// Standard output's reader has gone (`KDL schedule | head`): the front says nothing, and main
// ends the process by SIGPIPE (EndByBrokenPipe), as the shell's own tools end.
inline constexpr int ExitReaderGone = 128 + SIGPIPE;

// Where a subcommand writes.
struct Streams {
  std::ostream& out;  // data and reports
  std::ostream& err;  // messages
};

struct Subcommand;

// A subcommand's entry: its arguments (args[0] is the subcommand's name), its row, its streams.
using SubcommandMain = int (*)(std::span<char*> args, const Subcommand& self, Streams& io);

struct Subcommand {
  std::string_view name;      // as typed: "import-xmltv"
  std::string_view synopsis;  // what follows the name in a usage line: "[OPTION]... FILE"
  std::string_view summary;   // one line for `KDL --help`
  std::string_view help;      // the option list for `KDL NAME --help`
  SubcommandMain run;
};

// The subcommands of KDL, in the order `KDL --help` lists them.
std::span<const Subcommand> Subcommands();

// The program's version, as `KDL --version` prints it.
std::string_view ProgramVersion();

// Runs `KDL ARGS...` (argv[0] is the program's name, argc is at least 2) over the given table and
// returns the exit status.
int RunCommandLine(int argc, char** argv, Streams& io,
                   std::span<const Subcommand> table = Subcommands());

// The one place where a subcommand's failure becomes its exit status: runs `work` (what the
// subcommand does once its command line is read) and gives back the status it returns; a
// CommandFailure that it throws is written on standard error as "KDL NAME: message", after
// standard output has been flushed, and its status given back; one of status ExitReaderGone
// is given back without a word. Every subcommand's entry runs
// its work through here, and so does RunCommandLine; a wrong command line (UsageError, or
// BadSetting for a setting of the environment) goes on to RunCommandLine, which prints the
// usage.
int ExitStatusOf(const Subcommand& self, Streams& io, const std::function<int()>& work);

// A wrong command line: the front prints "KDL NAME: what (usage: KDL NAME SYNOPSIS)", exit 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a subcommand's options with getopt_long (options may follow operands, "--" ends them)
// and adds --help and --version, which the front answers. Wrong options throw UsageError.
class OptionReader {
 public:
  struct Option {
    const char* name;  // long name, without the dashes
    bool takesValue;
    int id;  // what Next returns for it (a character for options that also have a short form)
  };
  // `shortOptions` in getopt's form ("n" or "o:"), each also listed with its id in `options`.
  OptionReader(std::span<char*> args, std::span<const Option> options,
               const char* shortOptions = "");
  // The next option's id, or -1 when none is left.
  int Next();
  // The value of the option just returned.
  std::string Value() const { return value_; }
  // The arguments that are not options, in order (valid once Next has returned -1).
  std::vector<std::string> Operands() const;

 private:
  std::vector<char*> args_;  // a copy: getopt_long reorders it
  std::vector<option> long_;
  std::string short_;
  std::string value_;
  bool done_ = false;
};

// Asked for by --help; the front prints the subcommand's help and exits 0.
struct HelpRequested {};
// Asked for by --version; the front prints the program's version and exits 0.
struct VersionRequested {};

}  // namespace kdl::cli
