// A file system for tests: the real files of the test's directory, with failures on chosen
// calls. Faults name a file by its name without directory (a replacement being written is
// ReplacementName(name)). The Harness's Disk runs on one, so every test can arm it.
#pragma once

#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/FileSystem.h"

namespace kdl::test {

enum class FileCall { Open, Read, Write, Sync, Rename };

class FaultyFiles : public FileSystem {
 public:
  explicit FaultyFiles(FileSystem& real = RealFileSystem()) : real_(real) {}

  // The nth call of that kind on the file from now on (1: the next one) fails with the error;
  // with untilReleased every later one fails too, until Release. A Rename counts for the name
  // it renames to.
  void Fail(FileCall call, const std::string& name, int nth = 1, bool untilReleased = false,
            int error = EIO);
  // A full disk: the file cannot grow past `limit` bytes. A write that would cross the limit
  // writes what fits and the next write fails with ENOSPC. Holds until Release.
  void LimitSize(const std::string& name, long long limit);
  // A bad spot in a file: reading byte `offset` fails with EIO; a read that reaches it returns
  // the bytes before it. Holds until Release.
  void FailReadAt(const std::string& name, long long offset);
  // Ends every fault.
  void Release();

  // Calls of that kind made on the file so far (failed ones included).
  int Calls(FileCall call, const std::string& name) const;
  int failures = 0;  // calls that were made to fail

  int Open(const std::string& path, int flags, unsigned mode) override;
  long ReadAt(int fd, char* buffer, size_t size, long long offset) override;
  long WriteAt(int fd, const char* buffer, size_t size, long long offset) override;
  int Truncate(int fd, long long length) override { return real_.Truncate(fd, length); }
  long long Size(int fd) override { return real_.Size(fd); }
  int Sync(int fd) override;
  void Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override { return real_.Remove(path); }
  int Permissions(const std::string& path) override { return real_.Permissions(path); }
  int SetPermissions(int fd, unsigned mode) override { return real_.SetPermissions(fd, mode); }
  int Owner(const std::string& path, unsigned& uid, unsigned& gid) override {
    return real_.Owner(path, uid, gid);
  }
  int SetOwner(int fd, unsigned uid, unsigned gid) override { return real_.SetOwner(fd, uid, gid); }
  int LinkTarget(const std::string& path, std::string& target) override {
    return real_.LinkTarget(path, target);
  }
  int CheckWritable(const std::string& path) override { return real_.CheckWritable(path); }
  int SyncDirectory(const std::string& dir) override { return real_.SyncDirectory(dir); }

 private:
  struct Fault {
    FileCall call;
    std::string name;
    int at;  // the call number that fails first
    bool untilReleased;
    int error;
    bool spent = false;
  };
  // Counts the call and returns the error it is to fail with, or 0.
  int Check(FileCall call, const std::string& name);
  std::string NameOf(int fd) const;

  FileSystem& real_;
  std::map<std::pair<FileCall, std::string>, int> calls_;
  std::vector<Fault> faults_;
  std::map<std::string, long long> sizeLimits_;
  std::map<std::string, long long> badSpots_;
  std::map<int, std::string> names_;
};

}  // namespace kdl::test
