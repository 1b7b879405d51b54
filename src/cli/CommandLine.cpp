/*
 * Picks what a KDL command line with arguments asks for and turns every handled outcome into an
 * exit status. The front's own options are answered first, then the first argument is looked up in
 * the table and that row's function runs. While reading options through OptionReader, the function
 * may throw a request for help or the version, or a usage error, and these unwind to
 * RunCommandLine. Failures of the work itself stop earlier, in ExitStatusOf. OptionReader leans on
 * getopt's global state, so only one reader can be in use at a time.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cstring>

#include "platform/time/Environment.h"

namespace kdl::cli {
namespace {

constexpr int HelpId = 0x10000;  // beyond every character and every subcommand's own ids
constexpr int VersionId = 0x10001;

std::string FrontUsage() {
  return "KDL [--help | --version | SUBCOMMAND [OPTION]... [ARGUMENT]...]";
}

std::string UsageLine(const Subcommand& c) {
  std::string line = "KDL ";
  line += c.name;
  if (!c.synopsis.empty()) line += ' ', line += c.synopsis;
  return line;
}

// The usage line of a subcommand's help, its synopsis wrapped between bracketed groups onto
// continuation lines indented under the first option, so that no line passes 79 columns.
std::string WrappedUsage(const Subcommand& c) {
  constexpr size_t width = 79;
  std::string text = "Usage: KDL ";
  text += c.name;
  // Continuation lines start under the first option unless the name is too long: "export-ical"
  // makes 22 characters here and an indent of 23, while a name of 28 or more falls back to 4.
  const size_t indent = text.size() + 1 <= width / 2 ? text.size() + 1 : 4;
  size_t lineStart = 0;
  for (size_t at = 0; at < c.synopsis.size();) {
    // A word ends at a blank outside brackets.
    size_t end = at;
    // Blanks inside brackets don't end a word, so "[--month YYYY-MM]" is never split; an unclosed
    // bracket runs to the end of the synopsis.
    for (int depth = 0; end < c.synopsis.size() && (depth > 0 || c.synopsis[end] != ' '); ++end) {
      depth += c.synopsis[end] == '[' ? 1 : c.synopsis[end] == ']' ? -1 : 0;
    }
    const std::string_view word = c.synopsis.substr(at, end - at);
    if (!word.empty()) {
      // The second test breaks only a line that already holds something after its indent. A single
      // word wider than the line is therefore put there whole and runs over, instead of leaving an
      // empty line before it.
      if (text.size() - lineStart + 1 + word.size() > width && text.size() - lineStart > indent) {
        text += '\n';
        lineStart = text.size();
        // One blank short of the indent, as the blank put before every word supplies the last.
        text += std::string(indent - 1, ' ');
      }
      text += ' ';
      text += word;
    }
    at = end + 1;
  }
  return text;
}

void PrintFrontHelp(std::ostream& out, std::span<const Subcommand> table) {
  out << "Usage: KDL\n"
         "   or: KDL SUBCOMMAND [OPTION]... [ARGUMENT]...\n"
         "   or: KDL --help | --version\n"
         "\n"
         "KDL alone is Teleminder, the full-screen program for a terminal of 80 by 25: it\n"
         "keeps a month's TV titles with their showtimes (CURRFIL) and a library of notes\n"
         "(LIBFIL) in the current directory and prints a viewing schedule. It takes no\n"
         "arguments.\n"
         "\n";
  if (table.empty()) {
    out << "There are no subcommands yet.\n";
  } else {
    out << "The subcommands work on the same files without a terminal:\n";
    size_t width = 0;
    for (const Subcommand& c : table) width = std::max(width, c.name.size());
    for (const Subcommand& c : table) {
      out << "  " << c.name << std::string(width - c.name.size() + 3, ' ') << c.summary << '\n';
    }
  }
  out << "\n"
         "  --help       show this help and exit\n"
         "  --version    show the version and exit\n"
         "\n"
         "'KDL SUBCOMMAND --help' describes a subcommand and its options; kdl(1) has the\n"
         "rest.\n";
}

void PrintVersion(std::ostream& out) {
  out << "KDL (Teleminder) " << ProgramVersion() << "\n";
}

// A subcommand's help lists its options down to "--help"; --version, which the front answers
// for every subcommand, is put below that line, its text in the same column.
std::string WithVersionLine(std::string_view help) {
  // The closing blank keeps a longer option that merely begins with "--help" from matching.
  constexpr std::string_view helpOption = "  --help ";
  for (size_t line = 0; line < help.size();) {
    const size_t end = std::min(help.find('\n', line), help.size());
    const std::string_view text = help.substr(line, end - line);
    // A line shorter than the start position gives npos, so short and blank lines are passed over.
    const size_t column = text.find_first_not_of(' ', helpOption.size());
    if (text.starts_with(helpOption) && column != std::string_view::npos) {
      const std::string_view versionOption = "  --version";
      std::string out(help.substr(0, end));
      out += '\n';
      out += versionOption;
      // With the help text in column 20, as in export-ical, the 11 characters of "  --version" are
      // followed by 9 blanks; a column too far left still gets one.
      out += std::string(column > versionOption.size() ? column - versionOption.size() : 1, ' ');
      out += "show the version and exit";
      if (end < help.size()) out += help.substr(end);
      return out;
    }
    line = end + 1;
  }
  return std::string(help);
}

void PrintSubcommandHelp(std::ostream& out, const Subcommand& c) {
  out << WrappedUsage(c) << "\n" << c.summary << "\n";
  const std::string help = WithVersionLine(c.help);
  if (!help.empty()) out << "\n" << help;
  if (!help.empty() && help.back() != '\n') out << '\n';
}

}  // namespace

std::string_view ProgramVersion() {
  return KDL_VERSION;
}

int RunCommandLine(int argc, char** argv, Streams& io, std::span<const Subcommand> table) {
  std::span<char*> args(argv, static_cast<size_t>(argc));
  // With no argument this is empty, passes the option tests and ends in the table lookup.
  std::string_view first = args.size() > 1 ? args[1] : "";
  // The front's own options come before the subcommand's name.
  if (first == "--help") {
    if (args.size() > 2) {
      io.err << "KDL: --help takes no arguments (usage: " << FrontUsage() << ")\n";
      return ExitUsage;
    }
    PrintFrontHelp(io.out, table);
    return ExitDone;
  }
  if (first == "--version") {
    if (args.size() > 2) {
      io.err << "KDL: --version takes no arguments (usage: " << FrontUsage() << ")\n";
      return ExitUsage;
    }
    PrintVersion(io.out);
    return ExitDone;
  }
  if (first.starts_with("-")) {
    io.err << "KDL: unknown option '" << first << "' (usage: " << FrontUsage() << ")\n";
    return ExitUsage;
  }
  auto row = std::find_if(table.begin(), table.end(),
                          [&](const Subcommand& c) { return c.name == first; });
  if (row == table.end()) {
    io.err << "KDL: '" << first
           << "' is not a subcommand; 'KDL --help' lists them (usage: " << FrontUsage() << ")\n";
    return ExitUsage;
  }
  try {
    // An entry that already runs its work through ExitStatusOf hands back a plain status here, so
    // its failure message isn't printed twice.
    return ExitStatusOf(*row, io, [&] { return row->run(args.subspan(1), *row, io); });
  } catch (const HelpRequested&) {
    // Options are read in order, so the first exception decides: "--bogus --help" reports the
    // unknown option and prints no help.
    PrintSubcommandHelp(io.out, *row);
    return ExitDone;
  } catch (const VersionRequested&) {
    PrintVersion(io.out);
    return ExitDone;
  } catch (const UsageError& e) {
    io.err << "KDL " << row->name << ": " << e.what() << " (usage: " << UsageLine(*row) << ")\n";
    return ExitUsage;
  } catch (const BadSetting& e) {  // a setting of the environment is a part of the command line
    io.err << "KDL " << row->name << ": " << e.what() << " (usage: " << UsageLine(*row) << ")\n";
    return ExitUsage;
  }
}

int ExitStatusOf(const Subcommand& self, Streams& io, const std::function<int()>& work) {
  try {
    return work();
  } catch (const CommandFailure& e) {
    if (e.status == ExitReaderGone) return e.status;  // no one reads on: ends quietly
    io.out.flush();  // what was written before the failure comes first
    io.err << "KDL " << self.name << ": " << e.what() << '\n';
    return e.status;
  }
}

// The leading colon makes getopt_long return ':' for a missing value, distinct from '?' for other
// errors. Option names are kept as pointers, so their strings must outlive the reader.
OptionReader::OptionReader(std::span<char*> args, std::span<const Option> options,
                           const char* shortOptions)
    : args_(args.begin(), args.end()), short_(std::string(":") + shortOptions) {
  // The null ends the array as in a real argv; Next and Operands subtract it from the count.
  args_.push_back(nullptr);
  for (const Option& o : options) {
    long_.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr, o.id});
  }
  long_.push_back({"help", no_argument, nullptr, HelpId});
  long_.push_back({"version", no_argument, nullptr, VersionId});
  long_.push_back({nullptr, 0, nullptr, 0});
  optind = 0;  // start afresh: getopt keeps its place in globals
  opterr = 0;  // the messages are ours
}

int OptionReader::Next() {
  if (done_) return -1;
  const int argc = static_cast<int>(args_.size()) - 1;
  const int id = getopt_long(argc, args_.data(), short_.c_str(), long_.data(), nullptr);
  // optarg is null for an option without a value, which Value then gives as empty.
  value_ = optarg ? optarg : "";
  if (id == -1) {
    done_ = true;
    return -1;
  }
  if (id == HelpId) throw HelpRequested{};
  if (id == VersionId) throw VersionRequested{};
  if (id != '?' && id != ':') return id;

  // The argument that was wrong; for a short option inside a group, only its letter is known.
  const std::string word = optind >= 1 && optind <= argc ? args_[optind - 1] : "";
  const std::string name = word.starts_with("--") ? word.substr(0, word.find('='))
                                                  : std::string("-") + static_cast<char>(optopt);
  if (id == ':') throw UsageError("option '" + name + "' needs a value");
  // getopt_long sets optopt to the option's id when a known long option is given an unwanted
  // value, and to 0 when the name is unknown. "--24h=1" thus gets this message, provided ids are
  // never 0.
  if (word.starts_with("--") && optopt != 0) {
    throw UsageError("option '" + name + "' takes no value");
  }
  throw UsageError("unknown option '" + name + "'");
}

std::vector<std::string> OptionReader::Operands() const {
  std::vector<std::string> operands;
  const int argc = static_cast<int>(args_.size()) - 1;
  // getopt_long has moved the operands behind the options by now, so "FILE --24h" still yields
  // FILE. The lower bound of 1 skips the subcommand's name if Next was never called.
  for (int i = std::max(optind, 1); i < argc; ++i) operands.emplace_back(args_[i]);
  return operands;
}

}  // namespace kdl::cli
