// The operating system's file calls, as the Disk uses them. The Disk holds one of these, so a
// test can put a file system that fails on a chosen call underneath it.
//
// Every call that can fail returns a negative errno value on failure (and never sets errno for
// the caller); reads and writes take an explicit offset, so the Disk keeps every position itself.
#pragma once

#include <string>

namespace kdl {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // open(2) with the given flags (O_CLOEXEC is added) and creation mode: a descriptor or -errno.
  virtual int Open(const std::string& path, int flags, unsigned mode) = 0;
  // pread(2)/pwrite(2): the bytes moved (0 at the end of the file for a read) or -errno.
  virtual long ReadAt(int fd, char* buffer, size_t size, long long offset) = 0;
  virtual long WriteAt(int fd, const char* buffer, size_t size, long long offset) = 0;
  virtual int Truncate(int fd, long long length) = 0;
  // The length of the open file, or -errno.
  virtual long long Size(int fd) = 0;
  // fsync(2): the file's data reaches the disk.
  virtual int Sync(int fd) = 0;
  virtual void Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // The permission bits of an existing file, or -errno (-ENOENT when it does not exist).
  virtual int Permissions(const std::string& path) = 0;
  virtual int SetPermissions(int fd, unsigned mode) = 0;
  // The owner and group of an existing file: 0, or -errno.
  virtual int Owner(const std::string& path, unsigned& uid, unsigned& gid) = 0;
  // fchown(2); KeepId leaves that id as it is. 0, or -errno (-EPERM when not allowed).
  static constexpr unsigned KeepId = static_cast<unsigned>(-1);
  virtual int SetOwner(int fd, unsigned uid, unsigned gid) = 0;
  // When path itself is a symbolic link: 0 and what it points to. -EINVAL when it is something
  // else, -ENOENT when nothing has the name, another -errno on failure.
  virtual int LinkTarget(const std::string& path, std::string& target) = 0;
  // 0 when the existing file may be written by this process, or -errno.
  virtual int CheckWritable(const std::string& path) = 0;
  // Makes a rename inside the directory durable.
  virtual int SyncDirectory(const std::string& dir) = 0;
};

// The real one, shared by every Disk that is given no other.
FileSystem& RealFileSystem();

}  // namespace kdl
