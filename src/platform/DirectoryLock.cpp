#include "platform/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kdl {

namespace {

// Reads the process id that the holder wrote. A holder that has only just taken the lock may
// not have written it yet, so an empty file is read again for a short while.
long ReadHolder(int fd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n > 0) {
      char* end = nullptr;
      long pid = std::strtol(text, &end, 10);
      return pid > 0 && end != text ? pid : 0;
    }
    if (n < 0 && errno != EINTR) return 0;
    timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return 0;
}

std::string Reason(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

std::string LockRefusal(long pid) {
  if (pid <= 0) return "KDL is already running in this directory.";
  return "KDL is already running in this directory (process " + std::to_string(pid) + ").";
}

DirectoryLock::DirectoryLock(std::string directory)
    : path_(std::move(directory) + "/" + LockFileName) {}

DirectoryLock::~DirectoryLock() {
  Release();
}

DirectoryLock::Outcome DirectoryLock::Take() {
  if (fd_ >= 0) return Outcome::Taken;
  holder_ = 0;
  message_.clear();

  // Never through a link (anyone who may write the directory could plant one pointing at a file
  // that the truncation below would empty), and never blocking on a FIFO planted there.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  bool writable = true;
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // A lock file that this process may not write still locks: flock needs no write access.
    writable = false;
    fd = ::open(path_.c_str(), O_RDONLY | flags);
  }
  if (fd < 0) {
    message_ = errno == ELOOP ? path_ + " is a symbolic link" : Reason("cannot open", path_, errno);
    return Outcome::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    message_ = path_ + " is not a regular file";
    ::close(fd);
    return Outcome::Unavailable;
  }

  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    int error = errno;
    if (error == EWOULDBLOCK) {
      holder_ = ReadHolder(fd);
      message_ = LockRefusal(holder_);
      ::close(fd);
      return Outcome::Busy;
    }
    message_ = Reason("cannot lock", path_, error);
    ::close(fd);
    return Outcome::Unavailable;
  }

  if (writable) {
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
    // The id only names the holder in a refusal; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text, static_cast<size_t>(length), 0);
  }
  fd_ = fd;
  return Outcome::Taken;
}

void DirectoryLock::Release() noexcept {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kdl
