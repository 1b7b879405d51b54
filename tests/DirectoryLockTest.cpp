// The one-writer lock: one holder per directory, the holder named in the refusal, freed when
// the holder ends in any way, and a lock file that cannot be turned against the user.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "harness/Harness.h"
#include "platform/files/DirectoryLock.h"

namespace kdl::test {
namespace {

using Outcome = DirectoryLock::Outcome;

TEST(DirectoryLock, OneHolderNamedInTheRefusalUntilReleased) {
  Harness h;  // a fresh current directory
  const std::string me = std::to_string(getpid());
  DirectoryLock first;
  ASSERT_EQ(first.Take(), Outcome::Taken);
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(h.ReadFile("KDL.LCK"), me + "\n");
  EXPECT_EQ(first.Take(), Outcome::Taken) << "taking a lock already held is no refusal";

  // flock belongs to the open file, so a second opening in this process is refused as another
  // process would be.
  DirectoryLock second;
  EXPECT_EQ(second.Take(), Outcome::Busy);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.HolderPid(), getpid());
  EXPECT_EQ(second.Message(), "KDL is already running in this directory (process " + me + ").");

  first.Release();
  EXPECT_TRUE(h.FileExists("KDL.LCK")) << "the lock file is left in place";
  EXPECT_EQ(second.Take(), Outcome::Taken);
  second.Release();
  second.Release();  // releasing twice is harmless
}

TEST(DirectoryLock, LockOfAnotherDirectoryIsIndependent) {
  Harness h;
  ASSERT_EQ(mkdir((h.dir + "/other").c_str(), 0755), 0);
  DirectoryLock here;
  DirectoryLock there(h.dir + "/other");
  EXPECT_EQ(here.Take(), Outcome::Taken);
  EXPECT_EQ(there.Take(), Outcome::Taken);
  EXPECT_TRUE(h.FileExists("other/KDL.LCK"));
}

// A child that takes the lock and then waits to be killed.
pid_t ChildHoldingTheLock() {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    DirectoryLock lock;
    char taken = lock.Take() == Outcome::Taken ? 'y' : 'n';
    (void)!write(ready[1], &taken, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char taken = 0;
  if (read(ready[0], &taken, 1) != 1 || taken != 'y') child = -1;
  close(ready[0]);
  return child;
}

TEST(DirectoryLock, FreedWhenTheHolderIsKilled) {
  Harness h;
  pid_t child = ChildHoldingTheLock();
  ASSERT_GT(child, 0);
  DirectoryLock mine;
  EXPECT_EQ(mine.Take(), Outcome::Busy);
  EXPECT_EQ(mine.HolderPid(), child);
  EXPECT_EQ(mine.Message(),
            "KDL is already running in this directory (process " + std::to_string(child) + ").");

  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // KDL.LCK still names the dead process, but the lock went with it.
  EXPECT_EQ(h.ReadFile("KDL.LCK"), std::to_string(child) + "\n");
  EXPECT_EQ(mine.Take(), Outcome::Taken);
  EXPECT_EQ(h.ReadFile("KDL.LCK"), std::to_string(getpid()) + "\n");
}

// A KDL.LCK that cannot be the lock is refused, so that the caller does not start: running
// without the lock would let a second KDL in.
TEST(DirectoryLock, PlantedLockFilesAreRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    void (*plant)(const std::string& dir);
    const char* is;  // what the refusal says KDL.LCK is
  };
  const Case cases[] = {
      {"a link to another file",
       [](const std::string& dir) {
         ASSERT_EQ(symlink((dir + "/precious").c_str(), (dir + "/KDL.LCK").c_str()), 0);
       },
       "a symbolic link"},
      {"a link to nowhere",
       [](const std::string& dir) {
         ASSERT_EQ(symlink((dir + "/missing").c_str(), (dir + "/KDL.LCK").c_str()), 0);
       },
       "a symbolic link"},
      {"a hard link to another file (which must not be emptied)",
       [](const std::string& dir) {
         ASSERT_EQ(link((dir + "/precious").c_str(), (dir + "/KDL.LCK").c_str()), 0);
       },
       "a hard link (the file has other names)"},
      {"a FIFO (must not hang)",
       [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/KDL.LCK").c_str(), 0600), 0); },
       "a FIFO"},
      {"a directory",
       [](const std::string& dir) { ASSERT_EQ(mkdir((dir + "/KDL.LCK").c_str(), 0700), 0); },
       "a directory"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("precious", "other data\n");
    c.plant(h.dir);
    struct stat before {};
    ASSERT_EQ(lstat("KDL.LCK", &before), 0);
    DirectoryLock lock;
    EXPECT_EQ(lock.Take(), Outcome::Unusable) << c.what;
    EXPECT_FALSE(lock.Held()) << c.what;
    EXPECT_EQ(lock.Message(), std::string("KDL.LCK is ") + c.is +
                                  ", so this directory cannot be locked against a second KDL; "
                                  "remove it, and KDL makes a new one.")
        << c.what;
    EXPECT_EQ(h.ReadFile("precious"), "other data\n") << c.what;
    EXPECT_FALSE(h.FileExists("missing")) << c.what;
    struct stat after {};
    ASSERT_EQ(lstat("KDL.LCK", &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what << ": the planted entry was changed";
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
  }
}

// Puts text into KDL.LCK in place (the lock belongs to the file that is open, so the file must
// stay the same one).
void OverwriteLockFile(const std::string& text) {
  const int fd = open("KDL.LCK", O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}

// A process id that no process has any more.
pid_t DeadProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The refusal names a process only when it is the holder: a holder that could not write its id
// (a full disk, a lock file it may only read) leaves what an earlier one wrote, or nothing.
TEST(DirectoryLock, RefusalNamesNoProcessButTheHolder) {
  Harness h;
  pid_t holder = ChildHoldingTheLock();
  ASSERT_GT(holder, 0);
  const std::string nobody = "KDL is already running in this directory.";
  struct Case {
    const char* what;
    std::string content;
    std::string refusal;
  };
  const Case cases[] = {
      {"the holder's id", std::to_string(holder) + "\n",
       "KDL is already running in this directory (process " + std::to_string(holder) + ")."},
      {"empty: the holder could not write", "", nobody},
      {"the id of a process that has ended", std::to_string(DeadProcess()) + "\n", nobody},
      {"the id of a living process that is not the holder", std::to_string(getpid()) + "\n",
       nobody},
      {"an id cut short", std::to_string(holder).substr(0, 1), nobody},
      {"not a number", "locked by Anna\n", nobody},
  };
  for (const Case& c : cases) {
    OverwriteLockFile(c.content);
    DirectoryLock mine;
    EXPECT_EQ(mine.Take(), Outcome::Busy) << c.what;
    EXPECT_EQ(mine.Message(), c.refusal) << c.what;
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

// Another user (root changes to it in a child): a directory that user may not write runs
// without the lock; a lock file that user may not open at all is refused; one that user may
// only read still locks, and the id left in it by an earlier holder is not named. A FIFO that
// user may only read is refused at once: opened for reading alone, a FIFO would wait for a
// writer (the child is given a time limit, so that a hang fails the test).
TEST(DirectoryLock, AnotherUserLocksWhatItCanAndIsRefusedWhatItCannot) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user needs root";
  constexpr uid_t OtherUser = 4242;
  constexpr gid_t OtherGroup = 4242;
  struct Case {
    const char* what;
    mode_t dirMode;
    const char* lockContent;  // nullptr: no KDL.LCK
    mode_t lockMode;
    char outcome;  // what Take gives the other user: T(aken), U(nusable), A (unavailable)
    const char* message;
    bool fifo = false;  // KDL.LCK is a FIFO of lockMode
  };
  const Case cases[] = {
      {"a directory that user may not write", 0755, nullptr, 0, 'A',
       "cannot make KDL.LCK: Permission denied"},
      {"a KDL.LCK that user may not open", 0777, "1\n", 0000, 'U',
       "cannot open KDL.LCK: Permission denied, so this directory cannot be locked against a "
       "second KDL."},
      {"a KDL.LCK that user may only read", 0777, "stale", 0644, 'T', ""},
      {"a KDL.LCK that is a FIFO which that user may only read", 0777, nullptr, 0444, 'U',
       "KDL.LCK is a FIFO, so this directory cannot be locked against a second KDL; remove it, "
       "and KDL makes a new one.",
       true},
  };
  for (const Case& c : cases) {
    Harness h;
    ASSERT_EQ(chmod(h.dir.c_str(), c.dirMode), 0);
    if (c.lockContent != nullptr) {
      h.WriteFile("KDL.LCK", c.lockContent);
      ASSERT_EQ(chmod("KDL.LCK", c.lockMode), 0);
    }
    if (c.fifo) {
      ASSERT_EQ(mkfifo("KDL.LCK", c.lockMode), 0);
      ASSERT_EQ(chmod("KDL.LCK", c.lockMode), 0);
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      std::string answer;
      DirectoryLock lock;  // held while the child waits to be killed
      if (setgroups(0, nullptr) != 0 || setgid(OtherGroup) != 0 || setuid(OtherUser) != 0) {
        answer = "!cannot become another user";
      } else {
        const Outcome got = lock.Take();
        answer = got == Outcome::Taken      ? "T"
                 : got == Outcome::Unusable ? "U"
                 : got == Outcome::Busy     ? "B"
                                            : "A";
        answer += lock.Message();
        answer += '\0';
      }
      (void)!write(ready[1], answer.data(), answer.size());
      if (answer[0] == 'T') {
        for (;;) pause();
      }
      _exit(0);
    }
    close(ready[1]);
    // Take answers at once; ten seconds only tell a hang from a slow machine.
    std::string answer;
    char buffer[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool late = false;
    while (answer.find('\0') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd answered{ready[0], POLLIN, 0};
      const int polled = left.count() > 0 ? poll(&answered, 1, static_cast<int>(left.count())) : 0;
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) {
        late = true;
        break;
      }
      const ssize_t n = read(ready[0], buffer, sizeof buffer);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (late) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      ADD_FAILURE() << c.what << ": the lock was not answered within ten seconds (a hang)";
      continue;
    }
    ASSERT_FALSE(answer.empty()) << c.what;
    ASSERT_NE(answer[0], '!') << c.what << ": " << answer;
    EXPECT_EQ(answer[0], c.outcome) << c.what << ": " << answer;
    EXPECT_EQ(answer.substr(1, answer.find('\0') - 1), c.message) << c.what;
    if (c.outcome == 'A') {
      EXPECT_FALSE(h.FileExists("KDL.LCK")) << c.what;
    }
    if (c.outcome == 'T') {
      // The file keeps what an earlier holder wrote; the refusal does not name it.
      EXPECT_EQ(h.ReadFile("KDL.LCK"), c.lockContent) << c.what;
      OverwriteLockFile(std::to_string(getpid()) + "\n");  // a living process, not the holder
      DirectoryLock mine;
      EXPECT_EQ(mine.Take(), Outcome::Busy) << c.what;
      EXPECT_EQ(mine.Message(), "KDL is already running in this directory.") << c.what;
      kill(child, SIGKILL);
    }
    waitpid(child, nullptr, 0);
  }
}

TEST(DirectoryLock, RefusalWithoutAKnownHolder) {
  EXPECT_EQ(LockRefusal(0), "KDL is already running in this directory.");
  EXPECT_EQ(LockRefusal(4242), "KDL is already running in this directory (process 4242).");
}

}  // namespace
}  // namespace kdl::test
