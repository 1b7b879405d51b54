// Runs the command line front in-process, as `KDL WORDS...` would, and keeps what it wrote.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace kdl::test {

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `words` are the arguments after the program's name.
inline CommandRun RunKdl(std::vector<std::string> words) {
  words.insert(words.begin(), "KDL");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  std::ostringstream out, err;
  cli::Streams io{out, err};
  CommandRun run;
  run.status = cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), io);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace kdl::test
