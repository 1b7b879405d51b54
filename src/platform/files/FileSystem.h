// The operating system's file calls, as the Disk and the file replacement use them. Each holds
// one of these, so a test can put a file system that fails on a chosen call underneath it.
//
// Every call that can fail returns a negative errno value on failure (and never sets errno for
// the caller). Reads and writes of a file that can seek take an explicit offset, so the caller
// keeps every position itself; a pipe, a terminal or a device is read and written where it
// stands. A call that a signal interrupts is tried again, unless an ending signal is pending
// (base/EndSignal.h): then it gives up with -EINTR, so that nothing waits on after the signal.
#pragma once

#include <string>

namespace kdl {

enum class FileKind { Regular, Directory, Fifo, Device, Socket, Other };

// What stat(2) tells of a file.
struct FileStatus {
  FileKind kind = FileKind::Regular;
  unsigned mode = 0;  // the permission bits (07777)
  unsigned uid = 0;
  unsigned gid = 0;
  unsigned long links = 1;  // its names (hard links)
  long long size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // open(2) with the given flags (O_CLOEXEC is added) and creation mode: a descriptor or -errno.
  virtual int Open(const std::string& path, int flags, unsigned mode) = 0;
  // pread(2)/pwrite(2): the bytes moved (0 at the end of the file for a read) or -errno.
  virtual long ReadAt(int fd, char* buffer, size_t size, long long offset) = 0;
  virtual long WriteAt(int fd, const char* buffer, size_t size, long long offset) = 0;
  // read(2)/write(2) where the descriptor stands (a pipe, a terminal, a device).
  virtual long Read(int fd, char* buffer, size_t size) = 0;
  virtual long Write(int fd, const char* buffer, size_t size) = 0;
  virtual int Truncate(int fd, long long length) = 0;
  // The length of the open file, or -errno.
  virtual long long Size(int fd) = 0;
  // stat(2) of a path (its links followed) and fstat(2) of an open file: 0, or -errno
  // (-ENOENT when nothing has the name).
  virtual int Status(const std::string& path, FileStatus& status) = 0;
  virtual int StatusOf(int fd, FileStatus& status) = 0;
  // Clears O_NONBLOCK, with which the file was opened.
  virtual int MakeBlocking(int fd) = 0;
  // dup(2), close-on-exec: a second descriptor of the same open file, or -errno.
  virtual int Duplicate(int fd) = 0;
  // fsync(2): the file's data reaches the disk.
  virtual int Sync(int fd) = 0;
  // close(2): 0, or -errno (a failure of a write that was delayed, on some file systems).
  virtual int Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  virtual int SetPermissions(int fd, unsigned mode) = 0;
  // fchown(2); KeepId leaves that id as it is. 0, or -errno (-EPERM when not allowed).
  static constexpr unsigned KeepId = static_cast<unsigned>(-1);
  virtual int SetOwner(int fd, unsigned uid, unsigned gid) = 0;
  // When path itself is a symbolic link: 0 and what it points to. -EINVAL when it is something
  // else, -ENOENT when nothing has the name, another -errno on failure.
  virtual int LinkTarget(const std::string& path, std::string& target) = 0;
  // realpath(3): the path of an existing file or directory with every link and "." or ".."
  // taken out, or -errno.
  virtual int RealPath(const std::string& path, std::string& resolved) = 0;
  // 0 when the existing file may be written by this process, or -errno.
  virtual int CheckWritable(const std::string& path) = 0;
  // Makes a rename inside the directory durable.
  virtual int SyncDirectory(const std::string& dir) = 0;
};

// The real one, shared by every Disk that is given no other.
FileSystem& RealFileSystem();

// Hands every call on to another file system: a file system that watches or fails a few calls
// (in the tests and benchmarks) overrides only those.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& next = RealFileSystem()) : next_(next) {}

  int Open(const std::string& path, int flags, unsigned mode) override {
    return next_.Open(path, flags, mode);
  }
  long ReadAt(int fd, char* buffer, size_t size, long long offset) override {
    return next_.ReadAt(fd, buffer, size, offset);
  }
  long WriteAt(int fd, const char* buffer, size_t size, long long offset) override {
    return next_.WriteAt(fd, buffer, size, offset);
  }
  long Read(int fd, char* buffer, size_t size) override { return next_.Read(fd, buffer, size); }
  long Write(int fd, const char* buffer, size_t size) override {
    return next_.Write(fd, buffer, size);
  }
  int Truncate(int fd, long long length) override { return next_.Truncate(fd, length); }
  long long Size(int fd) override { return next_.Size(fd); }
  int Status(const std::string& path, FileStatus& status) override {
    return next_.Status(path, status);
  }
  int StatusOf(int fd, FileStatus& status) override { return next_.StatusOf(fd, status); }
  int MakeBlocking(int fd) override { return next_.MakeBlocking(fd); }
  int Duplicate(int fd) override { return next_.Duplicate(fd); }
  int Sync(int fd) override { return next_.Sync(fd); }
  int Close(int fd) override { return next_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return next_.Rename(from, to);
  }
  int Remove(const std::string& path) override { return next_.Remove(path); }
  int SetPermissions(int fd, unsigned mode) override { return next_.SetPermissions(fd, mode); }
  int SetOwner(int fd, unsigned uid, unsigned gid) override { return next_.SetOwner(fd, uid, gid); }
  int LinkTarget(const std::string& path, std::string& target) override {
    return next_.LinkTarget(path, target);
  }
  int RealPath(const std::string& path, std::string& resolved) override {
    return next_.RealPath(path, resolved);
  }
  int CheckWritable(const std::string& path) override { return next_.CheckWritable(path); }
  int SyncDirectory(const std::string& dir) override { return next_.SyncDirectory(dir); }

 private:
  FileSystem& next_;
};

}  // namespace kdl
