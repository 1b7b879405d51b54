// Faults of the real system, made for the time of a test.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace kdl::test {

// Runs body in a child and returns its wait status; body's value is the child's exit status (99
// when it throws). With `alarmSeconds`, an alarm ends a child that waits that long, so that a
// call that hangs fails the test instead of holding it: the status is then -1.
inline int InChild(const std::function<int()>& body, unsigned alarmSeconds = 0) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (alarmSeconds > 0) alarm(alarmSeconds);
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (alarmSeconds > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return -1;
  return status;
}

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

// A device of the test's own under `name`: a copy of /dev/null made with mknod where the test may
// (as root, on a file system that opens devices); otherwise a symbolic link to /dev/null itself,
// which a user who is not root could not replace anyway (the read side is tested all the same).
// Returns the path of the device, or "" when neither could be made.
inline std::string MakeNullDevice(const std::string& name) {
  if (mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    unlink(name.c_str());  // a file system that opens no devices (nodev)
  }
  return symlink("/dev/null", name.c_str()) == 0 ? "/dev/null" : "";
}

// Whether the path leads to a null device (1, 3): one that was not replaced.
inline bool IsNullDevice(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

}  // namespace kdl::test
