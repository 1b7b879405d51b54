// CURRFIL and MONTH rewritten as one: stopped at every call of the commit, as a kill or a power
// cut stops it (that call and every later one do nothing), or with that one call failing, the
// pair on the disk is the old one or the new one, and the next holder of the lock leaves MONTH
// saying the month that the pair has. And CURRFIL.BAK, the file before a roll.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "platform/files/MonthFile.h"
#include "platform/files/MonthPair.h"
#include "platform/files/WholeTitleFile.h"

namespace kdl::test {
namespace {

// The real files, until call number `at` (counted from 1, every call but Close): in Crash mode
// that call and every later one fail and do nothing, as if the process had been killed there;
// in Fail mode that call alone fails with EIO.
class StoppingFiles : public FileSystem {
 public:
  enum class Mode { Crash, Fail };
  StoppingFiles(int at, Mode mode) : at_(at), mode_(mode) {}
  int calls = 0;

  int Open(const std::string& p, int f, unsigned m) override {
    return Go() ? real_.Open(p, f, m) : -EIO;
  }
  long ReadAt(int fd, char* b, size_t n, long long o) override {
    return Go() ? real_.ReadAt(fd, b, n, o) : -EIO;
  }
  long WriteAt(int fd, const char* b, size_t n, long long o) override {
    return Go() ? real_.WriteAt(fd, b, n, o) : -EIO;
  }
  long Read(int fd, char* b, size_t n) override { return Go() ? real_.Read(fd, b, n) : -EIO; }
  long Write(int fd, const char* b, size_t n) override {
    return Go() ? real_.Write(fd, b, n) : -EIO;
  }
  int Truncate(int fd, long long n) override { return Go() ? real_.Truncate(fd, n) : -EIO; }
  long long Size(int fd) override { return Go() ? real_.Size(fd) : -EIO; }
  int Status(const std::string& p, FileStatus& s) override {
    return Go() ? real_.Status(p, s) : -EIO;
  }
  int StatusOf(int fd, FileStatus& s) override { return Go() ? real_.StatusOf(fd, s) : -EIO; }
  int MakeBlocking(int fd) override { return Go() ? real_.MakeBlocking(fd) : -EIO; }
  int Duplicate(int fd) override { return Go() ? real_.Duplicate(fd) : -EIO; }
  int Sync(int fd) override { return Go() ? real_.Sync(fd) : -EIO; }
  int Close(int fd) override { return real_.Close(fd); }  // a process's files close as it ends
  int Rename(const std::string& a, const std::string& b) override {
    return Go() ? real_.Rename(a, b) : -EIO;
  }
  int Remove(const std::string& p) override { return Go() ? real_.Remove(p) : -EIO; }
  int SetPermissions(int fd, unsigned m) override {
    return Go() ? real_.SetPermissions(fd, m) : -EIO;
  }
  int SetOwner(int fd, unsigned u, unsigned g) override {
    return Go() ? real_.SetOwner(fd, u, g) : -EIO;
  }
  int LinkTarget(const std::string& p, std::string& t) override {
    return Go() ? real_.LinkTarget(p, t) : -EIO;
  }
  int RealPath(const std::string& p, std::string& r) override {
    return Go() ? real_.RealPath(p, r) : -EIO;
  }
  int CheckWritable(const std::string& p) override { return Go() ? real_.CheckWritable(p) : -EIO; }
  int SyncDirectory(const std::string& d) override { return Go() ? real_.SyncDirectory(d) : -EIO; }

 private:
  bool Go() {
    ++calls;
    return mode_ == Mode::Crash ? calls < at_ : calls != at_;
  }
  FileSystem& real_ = RealFileSystem();
  int at_;
  Mode mode_;
};

const std::string OldCurrfil = "CASABLANCA\r\n 5252000 5322000\r\nOLD FILM\r\n 5102100\r\n";
const std::vector<TitleRecord> NewRecords = {{"CASABLANCA", " 5012000 5022000"}};
const std::string NewCurrfil = "CASABLANCA\r\n 5012000 5022000\r\n";
const YearMonth OldMonth{2027, 1}, NewMonth{2027, 2};

// CURRFIL as it is, read through the real files (not the ones that stop).
TitleFileContent OldContent(Disk&) {
  Disk real;
  return ReadTitleFileContent(real, "CURRFIL");
}

struct Pair {
  std::string currfil;
  std::optional<YearMonth> month;
  bool operator==(const Pair&) const = default;
};

std::string Describe(const Pair& p) {
  return (p.currfil == OldCurrfil   ? std::string("old CURRFIL")
          : p.currfil == NewCurrfil ? std::string("new CURRFIL")
                                    : "CURRFIL \"" + p.currfil + "\"") +
         " with " + (p.month ? FormatYearMonth(*p.month) : std::string("no month"));
}

enum class Ended { Threw, Pending, Done };

// The names in a directory, in order, "." and ".." left out.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MonthPair, OldOrNewWhereverTheCommitStops) {
  for (const bool linked : {false, true}) {
    // The old pair, CURRFIL in the directory or behind a link into another one.
    const std::string place = linked ? "data/CURRFIL" : "CURRFIL";
    const auto setUp = [&](Harness& h) {
      if (linked) {
        ASSERT_EQ(mkdir("data", 0755), 0);
        ASSERT_EQ(symlink("data/CURRFIL", "CURRFIL"), 0);
      }
      h.WriteFile(place, OldCurrfil);
      h.WriteFile("MONTH", "2027-01\n");
    };
    // How many calls a commit makes that nothing stops.
    int total = 0;
    {
      Harness h;
      setUp(h);
      StoppingFiles files(1 << 30, StoppingFiles::Mode::Crash);
      Disk disk(files);
      EXPECT_FALSE(
          CommitCurrfilAndMonth(disk, OldContent(disk), NewRecords, NewMonth).monthPending);
      total = files.calls;
    }
    ASSERT_GT(total, 10);
    for (const auto mode : {StoppingFiles::Mode::Crash, StoppingFiles::Mode::Fail}) {
      const bool crash = mode == StoppingFiles::Mode::Crash;
      for (int at = 1; at <= total + 1; ++at) {
        SCOPED_TRACE((linked ? "CURRFIL a link, " : "") +
                     std::string(crash ? "stopped at call " : "failed at call ") +
                     std::to_string(at) + " of " + std::to_string(total));
        Harness h;
        setUp(h);
        Ended ended = Ended::Done;
        {
          StoppingFiles files(at, mode);
          Disk disk(files);
          try {
            if (CommitCurrfilAndMonth(disk, OldContent(disk), NewRecords, NewMonth).monthPending) {
              ended = Ended::Pending;
            }
          } catch (const DiskFailure&) {
            ended = Ended::Threw;
          }
        }
        // What a reader sees now: the old pair or the new one.
        const Pair seen{h.ReadFile(place), ReadCurrfilMonth(RealFileSystem()).month};
        const Pair oldPair{OldCurrfil, OldMonth}, newPair{NewCurrfil, NewMonth};
        EXPECT_TRUE(seen == oldPair || seen == newPair) << Describe(seen);
        if (!crash) {
          // A failure says which: thrown, nothing changed and nothing left behind; else the
          // new pair, MONTH written or its month held by the note.
          EXPECT_EQ(seen, ended == Ended::Threw ? oldPair : newPair) << Describe(seen);
          EXPECT_EQ(h.FileExists("MONTH.new"), ended == Ended::Pending);
          if (ended != Ended::Pending) {
            EXPECT_EQ(h.ReadFile("MONTH"), ended == Ended::Done ? "2027-02\n" : "2027-01\n");
          }
          EXPECT_FALSE(h.FileExists(place + ".new"));
        } else if (at > total) {
          EXPECT_EQ(ended, Ended::Done);
        }
        // The next holder of the lock settles it: MONTH says the pair's month, no note stays.
        SettleMonthNote(RealFileSystem());
        EXPECT_FALSE(h.FileExists("MONTH.new"));
        EXPECT_EQ(h.ReadFile("MONTH"), FormatYearMonth(*seen.month) + "\n");
        EXPECT_EQ(h.ReadFile(place), seen.currfil);
        if (linked) {
          struct stat st {};
          ASSERT_EQ(lstat("CURRFIL", &st), 0);
          EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link stays a link
        }
      }
    }
  }
}

TEST(MonthPair, CurrfilAsItWasKeptAsTheBackup) {
  Harness h;
  KeepCurrfilBackup(h.files);  // no CURRFIL: nothing to keep
  EXPECT_FALSE(h.FileExists("CURRFIL.BAK"));

  // Bytes as they are (a line end of LF alone, a long line, an end-of-file mark), CURRFIL's
  // mode; an older backup replaced.
  const std::string bytes = "A\n" + std::string(70000, 'x') + "\r\nB\r\n 5010100\r\n\x1a";
  h.WriteFile("CURRFIL", bytes);
  ASSERT_EQ(chmod("CURRFIL", 0640), 0);
  h.WriteFile("CURRFIL.BAK", "an older one");
  ASSERT_EQ(chmod("CURRFIL.BAK", 0666), 0);
  KeepCurrfilBackup(h.files);
  EXPECT_EQ(h.ReadFile("CURRFIL.BAK"), bytes);
  struct stat st {};
  ASSERT_EQ(stat("CURRFIL.BAK", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(h.ReadFile("CURRFIL"), bytes);

  // CURRFIL's owner, where it may be set (root may).
  if (geteuid() == 0) {
    ASSERT_EQ(chown("CURRFIL", 65534, 65534), 0);
    KeepCurrfilBackup(h.files);
    ASSERT_EQ(stat("CURRFIL.BAK", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }

  // Through a CURRFIL that is a link, into the current directory; a failure keeps the old one.
  ASSERT_EQ(mkdir("data", 0755), 0);
  h.WriteFile("data/CURRFIL", "LINKED\r\n\r\n");
  ASSERT_EQ(unlink("CURRFIL"), 0);
  ASSERT_EQ(symlink("data/CURRFIL", "CURRFIL"), 0);
  h.files.Fail(FileCall::Rename, "CURRFIL.BAK", 1, false, ENOSPC);
  EXPECT_THROW(KeepCurrfilBackup(h.files), DiskFailure);
  EXPECT_EQ(h.ReadFile("CURRFIL.BAK"), bytes);
  EXPECT_EQ(Names("."), (std::vector<std::string>{"CURRFIL", "CURRFIL.BAK", "data"}));
  KeepCurrfilBackup(h.files);
  EXPECT_EQ(h.ReadFile("CURRFIL.BAK"), "LINKED\r\n\r\n");
  EXPECT_EQ(Names("data"), std::vector<std::string>{"CURRFIL"});
}

}  // namespace
}  // namespace kdl::test
