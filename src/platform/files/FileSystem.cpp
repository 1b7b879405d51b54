#include "platform/files/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kdl {

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override {
    for (;;) {
      int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
      if (fd >= 0) return fd;
      if (errno != EINTR) return -errno;
    }
  }

  long ReadAt(int fd, char* buffer, size_t size, long long offset) override {
    for (;;) {
      ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -errno;
    }
  }

  long WriteAt(int fd, const char* buffer, size_t size, long long offset) override {
    for (;;) {
      ssize_t n = ::pwrite(fd, buffer, size, static_cast<off_t>(offset));
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -errno;
    }
  }

  int Truncate(int fd, long long length) override {
    for (;;) {
      if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return 0;
      if (errno != EINTR) return -errno;
    }
  }

  long long Size(int fd) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -errno;
    return static_cast<long long>(st.st_size);
  }

  int Sync(int fd) override {
    for (;;) {
      if (::fsync(fd) == 0) return 0;
      if (errno != EINTR) return -errno;
    }
  }

  void Close(int fd) override { ::close(fd); }

  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : -errno; }

  int Permissions(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -errno;
    return static_cast<int>(st.st_mode & 07777);
  }

  int SetPermissions(int fd, unsigned mode) override {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : -errno;
  }

  int Owner(const std::string& path, unsigned& uid, unsigned& gid) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -errno;
    uid = st.st_uid;
    gid = st.st_gid;
    return 0;
  }

  int SetOwner(int fd, unsigned uid, unsigned gid) override {
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0 ? 0 : -errno;
  }

  int LinkTarget(const std::string& path, std::string& target) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -errno;
    if (!S_ISLNK(st.st_mode)) return -EINVAL;
    std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
      ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
      if (n < 0) return -errno;
      if (static_cast<size_t>(n) < text.size()) {
        text.resize(static_cast<size_t>(n));
        target = std::move(text);
        return 0;
      }
      text.resize(text.size() * 2);  // the link grew meanwhile
    }
  }

  int CheckWritable(const std::string& path) override {
    return ::access(path.c_str(), W_OK) == 0 ? 0 : -errno;
  }

  int SyncDirectory(const std::string& dir) override {
    int fd = Open(dir, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return fd;
    int result = Sync(fd);
    ::close(fd);
    return result;
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace kdl
