// A file system for tests: the real files of the test's directory, with failures (or signals) on
// chosen calls. Faults name a file by its name without directory (a replacement being written
// is ReplacementName(name)); a name ending in '*' stands for every name it begins (the unique
// temporaries of an output file: ".tv.ics.*"). The Harness's Disk runs on one, so every test can
// arm it.
#pragma once

#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/FileSystem.h"

namespace kdl::test {

enum class FileCall {
  Open,
  Read,   // ReadAt and Read
  Write,  // WriteAt and Write
  Sync,
  Rename,  // counted for the name it renames to
  Status,  // Status and StatusOf
  Access,  // CheckWritable
  Owner,   // SetOwner
  Mode,    // SetPermissions
  Link,    // LinkTarget
  SyncDirectory,
  Close,
  Remove,
};

class FaultyFiles : public ForwardingFileSystem {
 public:
  explicit FaultyFiles(FileSystem& real = RealFileSystem()) : ForwardingFileSystem(real) {}

  // The nth call of that kind on the file from now on (1: the next one) fails with the error;
  // with untilReleased every later one fails too, until Release.
  void Fail(FileCall call, const std::string& name, int nth = 1, bool untilReleased = false,
            int error = EIO);
  // The nth call of that kind on the file from now on raises the signal just before it is made
  // (then it is made, if the process lives on).
  void Signal(FileCall call, const std::string& name, int signo, int nth = 1);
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
  // Every call made, in order, as "KIND NAME" ("Sync CURRFIL.new", "Rename CURRFIL",
  // "SyncDirectory ."), when `logging`.
  bool logging = false;
  std::vector<std::string> log;

  int Open(const std::string& path, int flags, unsigned mode) override;
  long ReadAt(int fd, char* buffer, size_t size, long long offset) override;
  long WriteAt(int fd, const char* buffer, size_t size, long long offset) override;
  long Read(int fd, char* buffer, size_t size) override;
  long Write(int fd, const char* buffer, size_t size) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int Status(const std::string& path, FileStatus& status) override;
  int StatusOf(int fd, FileStatus& status) override;
  int SetPermissions(int fd, unsigned mode) override;
  int SetOwner(int fd, unsigned uid, unsigned gid) override;
  int LinkTarget(const std::string& path, std::string& target) override;
  int CheckWritable(const std::string& path) override;
  int SyncDirectory(const std::string& dir) override;

 private:
  struct Fault {
    FileCall call;
    std::string name;
    int at;  // the call number that fails first
    bool untilReleased;
    int error;
    int signo = 0;  // raised instead of failing
    bool spent = false;
  };
  // Counts the call and returns the error it is to fail with, or 0.
  int Check(FileCall call, const std::string& name);
  std::string NameOf(int fd) const;
  long Limited(int fd, const char* buffer, size_t size, long long offset, bool at);

  std::map<std::pair<FileCall, std::string>, int> calls_;
  std::vector<Fault> faults_;
  std::map<std::string, long long> sizeLimits_;
  std::map<std::string, long long> badSpots_;
  std::map<int, std::string> names_;
};

// The name of a kind of call, as the log writes it.
const char* CallName(FileCall call);

}  // namespace kdl::test
