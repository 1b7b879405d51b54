// One KDL at a time per directory: the one-writer lock.
//
// Two KDL processes working on the same title files lose and duplicate records (each rewrites
// from its own copy, and they share WFL), so every process that may write a title file takes
// this lock first: the full-screen program in main, before the terminal is set up, and every
// subcommand that writes a title file. Subcommands that only read take none (rewrites are
// atomic, so a reader never sees half a file).
//
// The lock is flock(2) on the file KDL.LCK beside the title files. The holder writes its
// process id into it, so a refused process can name the holder. The file is left in place when
// the lock is released; the lock itself belongs to the open file, so the kernel frees it when the
// holder ends in any way (a SIGKILL or a crash included) and a stale KDL.LCK never blocks a
// start. KDL.LCK is never followed through a symbolic link and must be a regular file.
//
// The lock covers one directory: two directories holding links to one title file are not
// protected from each other.
//
// Use:
//   kdl::DirectoryLock lock;                 // the current directory; nothing taken yet
//   switch (lock.Take()) {
//     case kdl::DirectoryLock::Outcome::Taken: break;          // held until Release or exit
//     case kdl::DirectoryLock::Outcome::Busy:                  // another KDL holds it
//       std::fprintf(stderr, "%s\n", lock.Message().c_str()); // "KDL is already running ..."
//       return kdl::ExitLocked;                               // exit status 4
//     case kdl::DirectoryLock::Outcome::Unavailable: ...       // no lock file can be made here
//   }
#pragma once

#include <string>

namespace kdl {

// The lock file's name, in the directory of the title files.
inline constexpr const char* LockFileName = "KDL.LCK";

class DirectoryLock {
 public:
  enum class Outcome {
    Taken,        // this process holds the lock now
    Busy,         // another process holds it: HolderPid() and Message() name it
    Unavailable,  // KDL.LCK cannot be opened or locked (Message() says why); nothing is held
  };

  // The lock of `directory` ("." is the current directory). Takes nothing yet.
  explicit DirectoryLock(std::string directory = ".");
  ~DirectoryLock();  // releases the lock if it is held
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Tries once to take the lock, without waiting. Taking a lock that is already held by this
  // object is Taken at once.
  Outcome Take();
  bool Held() const { return fd_ >= 0; }

  // After Busy: the holder's process id as written in KDL.LCK (0 when it could not be read).
  long HolderPid() const { return holder_; }
  // After Busy: "KDL is already running in this directory (process N)." (without a line end).
  // After Unavailable: what failed, for example "cannot open ./KDL.LCK: Read-only file system".
  const std::string& Message() const { return message_; }

  // Gives the lock up (KDL.LCK stays). Nothing happens when it is not held.
  void Release() noexcept;

 private:
  std::string path_;
  int fd_ = -1;
  long holder_ = 0;
  std::string message_;
};

// The refusal text for a lock held by process `pid` (pid 0: the holder is not known).
std::string LockRefusal(long pid);

}  // namespace kdl
