// The one way a subcommand fails: it throws a CommandFailure with its exit status and its
// message, and the command-line frame (RunCommandLine, CommandLine.cpp) turns it into the exit:
// it writes "KDL NAME: message" on standard error, after what the subcommand has written on
// standard output, and returns the status. A wrong command line is a UsageError instead, which
// the frame answers with the usage line and status 2.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace kdl::cli {

struct CommandFailure : std::runtime_error {
  CommandFailure(int exitStatus, const std::string& message)
      : std::runtime_error(message), status(exitStatus) {}
  int status;
};

// Runs `step` and gives back what it gives; an error of one of the types `Errors` that it
// throws becomes a CommandFailure with `status` and the error's message, followed by `more`.
// Any other error goes on as it is.
template <class... Errors, class Step>
decltype(auto) FailingAs(int status, Step&& step, const std::string& more = "") {
  try {
    return step();
  } catch (const std::exception& e) {
    if ((... || (dynamic_cast<const Errors*>(&e) != nullptr))) {
      throw CommandFailure(status, e.what() + more);
    }
    throw;
  }
}

}  // namespace kdl::cli
