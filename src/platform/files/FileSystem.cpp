/*
 * Wraps POSIX file calls so that each gives its result or a negative errno value. Opening,
 * reading, writing, truncating and syncing run in loops that end on success or when TryAgain,
 * which looks at errno and the pending ending signal, says no. Status and StatusOf share Describe,
 * and SyncDirectory is built from Open and Sync. The class has no fields, so the single object
 * from RealFileSystem keeps nothing between calls, and a descriptor stays the caller's to close.
 */
#include "platform/files/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/EndSignal.h"

namespace kdl {

namespace {

// Whether a call that failed is to be made again: only after an interruption, and not when an
// ending signal waits to end the program.
bool TryAgain() {
  // Must run straight after the failed call, because errno keeps that call's failure only until
  // another call changes it.
  return errno == EINTR && PendingEndSignal() == 0;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

void Describe(const struct stat& st, FileStatus& status) {
  status.kind = KindOf(st.st_mode);
  // The mask drops the file type and keeps the set-user-ID, set-group-ID and sticky bits beside
  // the nine permission bits: 0100644 becomes 0644.
  status.mode = static_cast<unsigned>(st.st_mode & 07777);
  status.uid = st.st_uid;
  status.gid = st.st_gid;
  status.links = static_cast<unsigned long>(st.st_nlink);
  status.size = static_cast<long long>(st.st_size);
}

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override {
    for (;;) {
      // Setting O_CLOEXEC in the open itself leaves no moment in which another thread's fork and
      // exec could inherit the descriptor.
      int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
      if (fd >= 0) return fd;
      if (!TryAgain()) return -errno;
    }
  }

  long ReadAt(int fd, char* buffer, size_t size, long long offset) override {
    for (;;) {
      ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
      // A short count is passed on as it is: when 8192 bytes are asked for and 5000 come, the
      // caller gets 5000 and must ask for the rest.
      if (n >= 0) return static_cast<long>(n);
      if (!TryAgain()) return -errno;
    }
  }

  long WriteAt(int fd, const char* buffer, size_t size, long long offset) override {
    for (;;) {
      ssize_t n = ::pwrite(fd, buffer, size, static_cast<off_t>(offset));
      if (n >= 0) return static_cast<long>(n);
      if (!TryAgain()) return -errno;
    }
  }

  long Read(int fd, char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (!TryAgain()) return -errno;
    }
  }

  long Write(int fd, const char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::write(fd, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (!TryAgain()) return -errno;
    }
  }

  int Truncate(int fd, long long length) override {
    for (;;) {
      if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return 0;
      if (!TryAgain()) return -errno;
    }
  }

  long long Size(int fd) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -errno;
    return static_cast<long long>(st.st_size);
  }

  int Status(const std::string& path, FileStatus& status) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -errno;
    Describe(st, status);
    return 0;
  }

  int StatusOf(int fd, FileStatus& status) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -errno;
    Describe(st, status);
    return 0;
  }

  int MakeBlocking(int fd) override {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -errno;
    // F_SETFL replaces the whole set of status flags, so the ones just read are handed back with
    // only O_NONBLOCK taken out.
    return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? 0 : -errno;
  }

  int Duplicate(int fd) override {
    // The copy shares the file position and status flags with the original, so MakeBlocking on one
    // changes both.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copy >= 0 ? copy : -errno;
  }

  int Sync(int fd) override {
    for (;;) {
      if (::fsync(fd) == 0) return 0;
      if (!TryAgain()) return -errno;
    }
  }

  // Never tried again: on Linux the descriptor is gone even when close reports EINTR.
  int Close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }

  int Rename(const std::string& from, const std::string& to) override {
    // An existing file at `to` is replaced in one step; both paths must be on the same file
    // system, or the call fails with -EXDEV.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : -errno; }

  int SetPermissions(int fd, unsigned mode) override {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : -errno;
  }

  int SetOwner(int fd, unsigned uid, unsigned gid) override {
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0 ? 0 : -errno;
  }

  int LinkTarget(const std::string& path, std::string& target) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -errno;
    if (!S_ISLNK(st.st_mode)) return -EINVAL;
    // The size of a link is the length of its target, and the extra byte lets a whole target be
    // told from a cut one: 10 characters get 11 bytes. Links that report size 0, as those in /proc
    // do, start with 256.
    std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
      ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
      if (n < 0) return -errno;
      // readlink cuts a long target without an error and adds no terminating null, so only a count
      // below the buffer's size proves that the target is whole.
      if (static_cast<size_t>(n) < text.size()) {
        text.resize(static_cast<size_t>(n));
        target = std::move(text);
        return 0;
      }
      text.resize(text.size() * 2);  // the link grew meanwhile
    }
  }

  int RealPath(const std::string& path, std::string& resolved) override {
    char* text = ::realpath(path.c_str(), nullptr);
    if (text == nullptr) return -errno;
    resolved = text;
    std::free(text);
    return 0;
  }

  int CheckWritable(const std::string& path) override {
    return ::access(path.c_str(), W_OK) == 0 ? 0 : -errno;
  }

  int SyncDirectory(const std::string& dir) override {
    int fd = Open(dir, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return fd;
    // The outcome of the sync is kept across the close, whose own result is not reported.
    int result = Sync(fd);
    ::close(fd);
    return result;
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  // Built on the first call, so it can be used even while other static objects are being
  // initialised.
  static PosixFileSystem files;
  return files;
}

}  // namespace kdl
