// Faults of the real system, made for the time of a test.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace kdl::test {

// The largest file this process may write; writes beyond it fail (EFBIG) after writing what
// fits, as on a full disk.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    Lift();
    std::signal(SIGXFSZ, oldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void Lift() { setrlimit(RLIMIT_FSIZE, &saved); }

  rlimit saved{};
  void (*oldHandler)(int) = SIG_DFL;
};

// A write to a pipe that nobody reads fails instead of killing the process, as in the program.
struct IgnoredSigpipe {
  IgnoredSigpipe() : old(std::signal(SIGPIPE, SIG_IGN)) {}
  ~IgnoredSigpipe() { std::signal(SIGPIPE, old); }
  IgnoredSigpipe(const IgnoredSigpipe&) = delete;
  IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;
  void (*old)(int);
};

}  // namespace kdl::test
