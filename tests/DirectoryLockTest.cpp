// The one-writer lock: one holder per directory, the holder named in the refusal, freed when
// the holder ends in any way, and a lock file that cannot be turned against the user.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "harness/Harness.h"
#include "platform/DirectoryLock.h"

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

TEST(DirectoryLock, PlantedLockFilesAreRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    void (*plant)(const std::string& dir);
  };
  const Case cases[] = {
      {"a link to another file",
       [](const std::string& dir) {
         ASSERT_EQ(symlink((dir + "/precious").c_str(), (dir + "/KDL.LCK").c_str()), 0);
       }},
      {"a link to nowhere",
       [](const std::string& dir) {
         ASSERT_EQ(symlink((dir + "/missing").c_str(), (dir + "/KDL.LCK").c_str()), 0);
       }},
      {"a FIFO (must not hang)",
       [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/KDL.LCK").c_str(), 0600), 0); }},
      {"a directory",
       [](const std::string& dir) { ASSERT_EQ(mkdir((dir + "/KDL.LCK").c_str(), 0700), 0); }},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("precious", "other data\n");
    c.plant(h.dir);
    DirectoryLock lock;
    EXPECT_EQ(lock.Take(), Outcome::Unavailable) << c.what;
    EXPECT_FALSE(lock.Held()) << c.what;
    EXPECT_NE(lock.Message().find("KDL.LCK"), std::string::npos)
        << c.what << ": " << lock.Message();
    EXPECT_EQ(h.ReadFile("precious"), "other data\n") << c.what;
    EXPECT_FALSE(h.FileExists("missing")) << c.what;
  }
}

TEST(DirectoryLock, RefusalWithoutAKnownHolder) {
  EXPECT_EQ(LockRefusal(0), "KDL is already running in this directory.");
  EXPECT_EQ(LockRefusal(4242), "KDL is already running in this directory (process 4242).");
}

}  // namespace
}  // namespace kdl::test
