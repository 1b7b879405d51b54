// One KDL at a time per directory: the one-writer lock.
//
// Two KDL processes working on the same title files lose and duplicate records (each rewrites
// from its own copy, and they share WFL), so every process that may write a title file takes
// this lock first: the full-screen program in main, before the terminal is set up, and every
// subcommand that writes a title file. Subcommands that only read take none (rewrites are
// atomic, so a reader never sees half a file).
//
// The lock is flock(2) on the file KDL.LCK beside the title files. The holder writes its
// process id into it, so a refused process can name the holder; an id that does not name a
// living holder (one that could not write its own left an earlier one there) is not named. The
// file is left in place when the lock is released; the lock itself belongs to the open file, so
// the kernel frees it when the holder ends in any way (a SIGKILL or a crash included) and a
// stale KDL.LCK never blocks a start.
//
// KDL.LCK is never followed through a symbolic link and must be a regular file with no other
// name (a hard link could be another file's). It is opened without truncation, locked, looked
// at, and only then written. A KDL.LCK that cannot serve (a symbolic or hard link, a FIFO, a
// directory, one that may not be opened or that flock refuses) is Unusable: the caller must not go
// on, since a second KDL would not be kept out. Only where no KDL.LCK exists and none may be made
// (a directory this user may not write) is the lock Unavailable, and the caller goes on without it.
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
//     case kdl::DirectoryLock::Outcome::Unusable:              // KDL.LCK cannot be the lock
//       std::fprintf(stderr, "KDL: %s\n", lock.Message().c_str());
//       return kdl::ExitLocked;
//     case kdl::DirectoryLock::Outcome::Unavailable: break;    // no lock file can be made here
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
    Unusable,     // KDL.LCK is there but cannot be the lock (Message() says why); nothing held
    Unavailable,  // no KDL.LCK, and none may be made here (Message() says why); nothing held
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

  // After Busy: the holder's process id as written in KDL.LCK, 0 when it is not known (not
  // written, or not a living process that the kernel does not contradict).
  long HolderPid() const { return holder_; }
  // After Busy: "KDL is already running in this directory (process N)." (without a line end;
  // without " (process N)" when the holder is not known).
  // After Unusable: a sentence naming KDL.LCK and what is wrong with it, for example
  // "KDL.LCK is a symbolic link, so this directory cannot be locked against a second KDL;
  // remove it, and KDL makes a new one."
  // After Unavailable: what failed, for example "cannot make KDL.LCK: Read-only file system".
  const std::string& Message() const { return message_; }

  // Gives the lock up (KDL.LCK stays). Nothing happens when it is not held.
  void Release() noexcept;

 private:
  std::string path_;
  std::string name_;  // as messages name it: KDL.LCK in the current directory
  int fd_ = -1;
  long holder_ = 0;
  std::string message_;
};

// The refusal text for a lock held by process `pid` (pid 0: the holder is not known).
std::string LockRefusal(long pid);

}  // namespace kdl
