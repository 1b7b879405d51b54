// The command line front: --help, --version, the table of subcommands, and the one-line usage
// answer with status 2 for whatever is wrong on a command line.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "platform/files/Disk.h"
#include "platform/time/Environment.h"

namespace kdl::test {
namespace {

using cli::OptionReader;
using cli::Subcommand;

// What the fake subcommands saw.
struct Seen {
  std::vector<std::string> options;  // "name=value" or "name"
  std::vector<std::string> operands;
};
// Shared by the fake subcommands and the tests. EchoMain empties it and fills it again on each
// run, so a test has to compare it before it calls RunWith for another echo.
Seen seen;

// Reads its options through the real OptionReader and records them in `seen`. It returns 7, which
// is neither success (0) nor a usage error (2), so a test that gets 7 knows that the subcommand's
// own status came through RunCommandLine unchanged.
int EchoMain(std::span<char*> args, const Subcommand&, cli::Streams& io) {
  // The ids of dry-run and title are their short letters, so -n and --dry-run arrive as one id.
  // Month has no short form; its id 300 is larger than any character code and so cannot meet a
  // letter. In "nt:" the colon marks -t as taking a value.
  static const OptionReader::Option options[] = {
      {"dry-run", false, 'n'}, {"title", true, 't'}, {"month", true, 300}};
  OptionReader reader(args, options, "nt:");
  seen = {};
  // Next() gives one id per option and -1 at the end. The operands are asked for only after that,
  // because they may stand before, between or after the options.
  for (int id; (id = reader.Next()) != -1;) {
    const std::string name = id == 'n' ? "dry-run" : id == 't' ? "title" : "month";
    seen.options.push_back(id == 'n' ? name : name + "=" + reader.Value());
  }
  seen.operands = reader.Operands();
  // Thrown before anything is written to io.out, so a refused run leaves standard output empty, as
  // WrongCommandLinesGetOneUsageLineAndStatus2 expects.
  if (seen.operands.size() != 1) throw cli::UsageError("one FILE is needed");
  io.out << "ran\n";
  return 7;
}

// The two rows differ on purpose. The second name, 16 characters long, sets the column of the
// summaries, and its option text has a --help line with more text after it, which shows where the
// --version line is put in. The text of echo has no --help line.
const Subcommand table[] = {
    {"echo", "[OPTION]... FILE", "echoes its options", "  -n, --dry-run   change nothing\n",
     EchoMain},
    {"much-longer-name", "", "another one",
     "  -n          change nothing\n  --help      show this help and exit\n\nMore text.\n",
     EchoMain},
};

struct Outcome {
  int status;
  std::string out, err;
};

// Runs the command line in this process with `words` after the program name and hands back the
// status and both streams. `words` is taken by value because argv needs pointers to writable
// characters.
Outcome RunWith(std::vector<std::string> words, std::span<const Subcommand> rows = table) {
  // Has to come before the pointers are taken: inserting moves the strings, and data() of a moved
  // short string would no longer be valid. After the loop `words` is not changed again.
  words.insert(words.begin(), "KDL");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // Ends the array as argv of main ends. It is not counted in the argc passed below, which is the
  // size of `words`.
  argv.push_back(nullptr);
  std::ostringstream out, err;
  cli::Streams io{out, err};
  const int status = cli::RunCommandLine(static_cast<int>(words.size()), argv.data(), io, rows);
  return {status, out.str(), err.str()};
}

// Counts line ends, so text without a final newline counts one less. A result of 1 together with
// an exact comparison means one complete line.
int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(CommandLine, HelpListsEverySubcommandOnOneAlignedLine) {
  const Outcome r = RunWith({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Usage: KDL\n"), std::string::npos) << r.out;
  // The summaries start in one column, three blanks after the longest name.
  EXPECT_NE(r.out.find("\n  echo" + std::string(15, ' ') + "echoes its options\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n  much-longer-name   another one\n"), std::string::npos) << r.out;
}

TEST(CommandLine, VersionAndTheRealTable) {
  const Outcome r = RunWith({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "KDL (Teleminder) " + std::string(cli::ProgramVersion()) + "\n");
  EXPECT_EQ(r.err, "");
  // Every row of the real table is listed by the real help.
  const Outcome help = RunWith({"--help"}, cli::Subcommands());
  // The trailing blank in the text searched for keeps a name from being found as the mere
  // beginning of a longer one.
  for (const Subcommand& c : cli::Subcommands()) {
    EXPECT_NE(help.out.find("  " + std::string(c.name) + " "), std::string::npos) << c.name;
    EXPECT_FALSE(c.summary.empty()) << c.name;
  }
}

TEST(CommandLine, EveryHelpFitsAnEightyColumnTerminal) {
  // The front help comes first, as a command of one word; each subcommand adds one of two words.
  // The size therefore tells below whether a subcommand's name belongs in the text of a failure.
  std::vector<std::vector<std::string>> commands = {{"--help"}};
  for (const Subcommand& c : cli::Subcommands())
    commands.push_back({std::string(c.name), "--help"});
  for (const std::vector<std::string>& words : commands) {
    const Outcome r = RunWith(words, cli::Subcommands());
    const std::string command = "KDL " + (words.size() > 1 ? words[0] + " " : "") + "--help";
    ASSERT_EQ(r.status, 0) << command;
    std::istringstream lines(r.out);
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
      ++n;
      EXPECT_LE(line.size(), 79u) << command << ", line " << n << ": " << line;
    }
    EXPECT_GT(n, 3) << r.out;
  }
  // A usage line too long for one line goes on over indented lines and keeps every option.
  for (const Subcommand& c : cli::Subcommands()) {
    const std::string help = RunWith({std::string(c.name), "--help"}, cli::Subcommands()).out;
    // The summary on a line of its own ends the usage, so whatever stands before it is the usage
    // line with its continuations. Searching with both newlines keeps a summary's words inside
    // another line from matching.
    const size_t summary = help.find("\n" + std::string(c.summary) + "\n");
    ASSERT_NE(summary, std::string::npos) << help;
    std::string usage;
    std::istringstream lines(help.substr(0, summary));
    for (std::string line; std::getline(lines, line);) {
      // Undoes the wrapping: each further line must be indented, and its indent becomes one blank.
      // "Usage: KDL x [A]" followed by "    [B]" gives "Usage: KDL x [A] [B]", which can be
      // compared with the synopsis whatever the place of the break.
      if (!usage.empty()) {
        ASSERT_TRUE(line.starts_with("  ")) << help;
        line = " " + line.substr(line.find_first_not_of(' '));
      }
      usage += line;
    }
    std::string expected = "Usage: KDL " + std::string(c.name);
    if (!c.synopsis.empty()) expected += " " + std::string(c.synopsis);
    EXPECT_EQ(usage, expected);
  }
}

TEST(CommandLine, SubcommandGetsItsOptionsInEitherForm) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> options;
    std::vector<std::string> operands;
  };
  // Besides the plain forms these cover a value attached to its letter (-tC), a long name cut
  // short (--dry), and a lone "-", which is an operand and not an option. Each case needs at least
  // two words, since words[1] labels a failure.
  const std::vector<Case> cases = {
      {{"echo", "F"}, {}, {"F"}},
      {{"echo", "--title=Law & Order", "F"}, {"title=Law & Order"}, {"F"}},
      {{"echo", "--title", "A", "-t", "B", "-tC", "F"}, {"title=A", "title=B", "title=C"}, {"F"}},
      {{"echo", "F", "--dry-run"}, {"dry-run"}, {"F"}},  // options after operands
      {{"echo", "--dry", "--month=2026-12", "-"}, {"dry-run", "month=2026-12"}, {"-"}},
      {{"echo", "--", "--title"}, {}, {"--title"}},  // "--" ends the options
      {{"echo", "-n", "-"}, {"dry-run"}, {"-"}},
  };
  for (const Case& c : cases) {
    const Outcome r = RunWith(c.words);
    EXPECT_EQ(r.status, 7) << c.words[1] << r.err;
    EXPECT_EQ(r.out, "ran\n");
    EXPECT_EQ(seen.options, c.options) << c.words[1];
    EXPECT_EQ(seen.operands, c.operands) << c.words[1];
  }
}

TEST(CommandLine, SubcommandHelpWhereverItStands) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"echo", "--help"}, {"echo", "-n", "F", "--help"}}) {
    const Outcome r = RunWith(words);
    EXPECT_EQ(r.status, 0);
    // An exact comparison: since the option text of echo has no --help line, no --version line is
    // added to it either. The fake main does not get as far as "ran".
    EXPECT_EQ(r.out,
              "Usage: KDL echo [OPTION]... FILE\nechoes its options\n\n"
              "  -n, --dry-run   change nothing\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLine, EverySubcommandTakesVersion) {
  const std::string version = "KDL (Teleminder) " + std::string(cli::ProgramVersion()) + "\n";
  // Wherever it stands; options read before it must be right, those after it are not read.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"echo", "--version"},
                                                {"echo", "-n", "F", "--version"},
                                                {"echo", "--version", "--bogus", "A", "B"},
                                                {"much-longer-name", "--vers"}}) {
    const Outcome r = RunWith(words);
    EXPECT_EQ(r.status, 0) << words.back() << r.err;
    EXPECT_EQ(r.out, version);
    EXPECT_EQ(r.err, "");
  }
  // The options are read in order, so the wrong one is met before --version and decides the
  // outcome. In the reverse order, above, the version is shown and the status is 0.
  EXPECT_EQ(RunWith({"echo", "--bogus", "--version"}).status, 2);

  // The help lists it below --help, its text in the same column.
  EXPECT_EQ(RunWith({"much-longer-name", "--help"}).out,
            "Usage: KDL much-longer-name\nanother one\n\n"
            "  -n          change nothing\n"
            "  --help      show this help and exit\n"
            "  --version   show the version and exit\n"
            "\nMore text.\n");

  // So do the real subcommands.
  for (const Subcommand& c : cli::Subcommands()) {
    const std::string name(c.name);
    const Outcome r = RunWith({name, "--version"}, cli::Subcommands());
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(r.out, version) << name;
    const std::string help = RunWith({name, "--help"}, cli::Subcommands()).out;
    // Points at the newline before --help, and versionLine at the newline that ends that line.
    // Both offsets thus begin one character before their lines, and the distances to "show"
    // compared below are equal only when the two texts share a column.
    const size_t helpLine = help.find("\n  --help ");
    ASSERT_NE(helpLine, std::string::npos) << help;
    const size_t versionLine = help.find('\n', helpLine + 1);
    // Twelve is the length of the text compared: the newline, two blanks and the nine characters
    // of --version.
    ASSERT_EQ(help.compare(versionLine, 12, "\n  --version"), 0) << help;
    EXPECT_EQ(help.find("show", helpLine) - helpLine, help.find("show", versionLine) - versionLine)
        << help;
  }
}

TEST(CommandLine, WrongCommandLinesGetOneUsageLineAndStatus2) {
  const std::string front =
      " (usage: KDL [--help | --version | SUBCOMMAND [OPTION]... [ARGUMENT]...])\n";
  const std::string echo = " (usage: KDL echo [OPTION]... FILE)\n";
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  // The message names only the part at fault: '--bogus' without its "=1", and '-x' out of "-nx",
  // whose n is right. Mistakes before a subcommand is found carry the usage of the front, later
  // ones that of echo.
  const std::vector<Case> cases = {
      {{"extra"}, "KDL: 'extra' is not a subcommand; 'KDL --help' lists them" + front},
      {{"ECHO"}, "KDL: 'ECHO' is not a subcommand; 'KDL --help' lists them" + front},
      {{"--bogus"}, "KDL: unknown option '--bogus'" + front},
      {{"-x", "echo"}, "KDL: unknown option '-x'" + front},
      {{"--help", "echo"}, "KDL: --help takes no arguments" + front},
      {{"--version", "x"}, "KDL: --version takes no arguments" + front},
      {{"echo", "--bogus", "F"}, "KDL echo: unknown option '--bogus'" + echo},
      {{"echo", "--bogus=1", "F"}, "KDL echo: unknown option '--bogus'" + echo},
      {{"echo", "-x", "F"}, "KDL echo: unknown option '-x'" + echo},
      {{"echo", "-nx", "F"}, "KDL echo: unknown option '-x'" + echo},
      {{"echo", "F", "--title"}, "KDL echo: option '--title' needs a value" + echo},
      {{"echo", "F", "-t"}, "KDL echo: option '-t' needs a value" + echo},
      {{"echo", "F", "--month"}, "KDL echo: option '--month' needs a value" + echo},
      {{"echo", "--dry-run=yes", "F"}, "KDL echo: option '--dry-run' takes no value" + echo},
      {{"echo"}, "KDL echo: one FILE is needed" + echo},
      {{"echo", "A", "B"}, "KDL echo: one FILE is needed" + echo},
  };
  for (const Case& c : cases) {
    const Outcome r = RunWith(c.words);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Lines(r.err), 1);
  }
}

TEST(CommandLine, AnEmptyTableStillAnswers) {
  const Outcome r = RunWith({"--help"}, std::span<const Subcommand>());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("There are no subcommands yet."), std::string::npos);
  // With no rows each word is an unknown subcommand, so the answer is the usage error and not a
  // success that did nothing.
  EXPECT_EQ(RunWith({"echo"}, std::span<const Subcommand>()).status, 2);
}

// A subcommand fails one way: what it throws as a CommandFailure becomes "KDL NAME: message"
// on standard error, after what it wrote on standard output, and its status is the exit's.
int FailingMain(std::span<char*> args, const Subcommand&, cli::Streams& io) {
  // Written before any of the throws, so each case can check that output already made is kept when
  // the subcommand fails.
  io.out << "part of a report\n";
  const std::string how = args.size() > 1 ? args[1] : "";
  if (how == "failure") throw cli::CommandFailure(4, "another KDL works here.");
  // The empty message matters: with it nothing at all goes to standard error, not even the "KDL
  // fail: " in front.
  if (how == "reader gone") throw cli::CommandFailure(cli::ExitReaderGone, "");
  if (how == "disk") {
    // FailingAs runs the lambda and turns a DiskFailure into a failure with status 1, its last
    // argument added to the message: "cannot read CURRFIL" becomes "cannot read CURRFIL; nothing
    // was written".
    cli::FailingAs<DiskFailure>(
        1, [] { throw DiskFailure("cannot read CURRFIL"); }, "; nothing was written");
  }
  // Not a CommandFailure, yet answered as a usage error is: status 2, with the usage of the
  // subcommand after the message.
  if (how == "setting") throw BadSetting("SOURCE_DATE_EPOCH is not a number of seconds: x");
  if (how == "other") throw std::logic_error("a fault of the program");
  return 0;
}

TEST(CommandLine, AFailureBecomesOneMessageAndItsStatus) {
  const Subcommand rows[] = {{"fail", "HOW", "fails", "", FailingMain}};
  const struct {
    const char* how;
    int status;
    const char* err;
  } cases[] = {
      {"failure", 4, "KDL fail: another KDL works here.\n"},
      // Standard output's reader has gone: not a word (main then raises SIGPIPE).
      {"reader gone", 128 + SIGPIPE, ""},
      {"disk", 1, "KDL fail: cannot read CURRFIL; nothing was written\n"},
      {"setting", 2,
       "KDL fail: SOURCE_DATE_EPOCH is not a number of seconds: x (usage: KDL fail HOW)\n"},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    const Outcome r = RunWith({"fail", c.how}, rows);
    EXPECT_EQ(r.status, c.status) << c.how;
    EXPECT_EQ(r.out, "part of a report\n") << c.how;
    EXPECT_EQ(r.err, c.err) << c.how;
  }
  // Only the failures of the subcommand are answered; a fault of the program goes on.
  EXPECT_THROW(RunWith({"fail", "other"}, rows), std::logic_error);
}

}  // namespace
}  // namespace kdl::test
