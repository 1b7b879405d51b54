#include "platform/files/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace kdl {

namespace {

// The process id that the holder wrote: digits and a line end, nothing else (a write cut short
// names nobody). A holder that has only just taken the lock may not have written it yet, so an
// empty file is read again for a short while.
long ReadHolder(int fd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n > 0) {
      char* end = nullptr;
      errno = 0;
      long pid = std::strtol(text, &end, 10);
      const bool whole = end != text && text[0] >= '0' && text[0] <= '9' && *end == '\n' &&
                         end + 1 == text + n && errno == 0;
      return whole && pid > 0 ? pid : 0;
    }
    if (n < 0 && errno != EINTR) return 0;
    timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return 0;
}

bool IsAlive(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the kernel's table of locks names someone other than pid as a holder of an flock on
// this file. Where the table cannot be read, or does not list the file, nothing contradicts.
bool LockTableNamesAnother(const struct stat& file, long pid) {
  std::ifstream table("/proc/locks");
  char id[32];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", ::major(file.st_dev), ::minor(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  bool listed = false;
  std::string line;
  while (std::getline(table, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; waiters are listed with "->".
    std::istringstream fields(line);
    std::string number, kind, mode, access, device;
    long holder = 0;
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> holder >> device) || device != id) continue;
    if (holder == pid) return false;
    listed = true;
  }
  return listed;
}

// The holder as far as it can be known: the process id in the file, when that process lives and
// the kernel does not name another holder; 0 otherwise (a holder that could not write its id
// leaves the id of an earlier one, which must not be named).
long KnownHolder(int fd) {
  const long pid = ReadHolder(fd);
  if (pid <= 0 || !IsAlive(pid)) return 0;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && LockTableNamesAnother(st, pid)) return 0;
  return pid;
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

constexpr const char* CannotLock = ", so this directory cannot be locked against a second KDL";
constexpr const char* RemoveIt = "; remove it, and KDL makes a new one.";

}  // namespace

std::string LockRefusal(long pid) {
  if (pid <= 0) return "KDL is already running in this directory.";
  return "KDL is already running in this directory (process " + std::to_string(pid) + ").";
}

DirectoryLock::DirectoryLock(std::string directory)
    : path_(directory + "/" + LockFileName),
      name_(directory == "." ? std::string(LockFileName) : path_) {}

DirectoryLock::~DirectoryLock() {
  Release();
}

DirectoryLock::Outcome DirectoryLock::Take() {
  if (fd_ >= 0) return Outcome::Taken;
  holder_ = 0;
  message_.clear();

  // Never through a link (anyone who may write the directory could plant one pointing at a file
  // that writing the id would empty), never blocking on a FIFO planted there, and never
  // truncated on opening: only a file known to be the lock (below) is written.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  bool writable = true;
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int createError = errno;
    // A lock file that this process may not write still locks: flock needs no write access.
    writable = false;
    fd = ::open(path_.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == ENOENT) {
      // No lock file, and none may be made: a directory that this user may not write.
      message_ = "cannot make " + name_ + ": " + std::strerror(createError);
      return Outcome::Unavailable;
    }
  }
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP) {
      message_ = name_ + " is a symbolic link" + CannotLock + RemoveIt;
    } else if (error == EISDIR) {
      message_ = name_ + " is a directory" + CannotLock + RemoveIt;
    } else {
      message_ = "cannot open " + name_ + ": " + std::strerror(error) + CannotLock + ".";
    }
    return Outcome::Unusable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    message_ = name_ + " is " + KindOf(st.st_mode) + CannotLock + RemoveIt;
    ::close(fd);
    return Outcome::Unusable;
  }

  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    int error = errno;
    if (error == EWOULDBLOCK) {
      holder_ = KnownHolder(fd);
      message_ = LockRefusal(holder_);
      ::close(fd);
      return Outcome::Busy;
    }
    message_ = "cannot lock " + name_ + ": " + std::strerror(error) + CannotLock + ".";
    ::close(fd);
    return Outcome::Unusable;
  }

  // Only now is the file known to be the lock; one with other names (a hard link to a file
  // elsewhere) is not, and writing the id would empty that file.
  if (::fstat(fd, &st) != 0 || st.st_nlink != 1) {
    message_ = name_ + " is a hard link (the file has other names)" + CannotLock + RemoveIt;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return Outcome::Unusable;
  }

  if (writable) {
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
    // The id only names the holder in a refusal; the lock holds without it. A write that fails
    // (a full disk) leaves the file empty rather than with part of an id.
    if (::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, text, static_cast<size_t>(length), 0) != static_cast<ssize_t>(length)) {
      (void)!::ftruncate(fd, 0);
    }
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
