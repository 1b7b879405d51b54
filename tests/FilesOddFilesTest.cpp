// Title files that are not regular files: a FIFO, a device (a node of the test's own, or a link
// to /dev/null where no node can be made), or a link to one. They are read as far as they can
// be read without waiting, and never renamed over, appended to or replaced: a rewrite meets the
// disk prompt, and the FIFO or device stays what it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "harness/RealFaults.h"
#include "maintenance/ClearFile.h"
#include "maintenance/DeleteTitle.h"
#include "maintenance/LocateTitle.h"
#include "platform/files/Disk.h"
#include "platform/files/WholeTitleFile.h"
#include "platform/terminal/TerminalSignals.h"

namespace kdl::test {
namespace {

const char* const Prompt =
    "Problem with %s. Check disk/drive; hit 'Return' to retry or 'Esc' for menu";

std::string PromptFor(const std::string& file) {
  std::string text = Prompt;
  text.replace(text.find("%s"), 2, file);
  return text;
}

bool IsFifo(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

struct ReadCase {
  const char* what;
  std::function<void(Harness&)> make;  // makes LIBFIL
  std::string holds;                   // the bytes the writer put in, if any
  std::vector<TitleRecord> records;
};

// Opening never waits for a writer, and reading stops where the next read would wait: what a
// writer has put in is read, and then the file ends.
TEST(FilesOddFiles, ATitleFileThatIsNoRegularFileIsReadWithoutWaiting) {
  const std::vector<ReadCase> cases = {
      {"a FIFO that nobody writes", [](Harness&) { ASSERT_EQ(mkfifo("LIBFIL", 0644), 0); }, "", {}},
      {"a FIFO whose writer put two records in and waits",
       [](Harness&) { ASSERT_EQ(mkfifo("LIBFIL", 0644), 0); },
       "ONE\r\none\r\nTWO\r\ntwo\r\n",
       {{"ONE", "one"}, {"TWO", "two"}}},
      {"a FIFO whose writer holds it open and writes nothing",
       [](Harness&) { ASSERT_EQ(mkfifo("LIBFIL", 0644), 0); },
       "",
       {}},
      {"a link to a FIFO",
       [](Harness&) {
         ASSERT_EQ(mkfifo("pipe", 0644), 0);
         ASSERT_EQ(symlink("pipe", "LIBFIL"), 0);
       },
       "",
       {}},
      {"a device", [](Harness&) { MakeNullDevice("LIBFIL"); }, "", {}},
      {"a link to a device",
       [](Harness&) {
         MakeNullDevice("null");
         ASSERT_EQ(symlink("null", "LIBFIL"), 0);
       },
       "",
       {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    c.make(h);
    // A writer that holds the FIFO open (read and write, so that its own open never waits).
    int writer = -1;
    if (std::string(c.what).find("writer") != std::string::npos) {
      writer = open("LIBFIL", O_RDWR | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(write(writer, c.holds.data(), c.holds.size()),
                static_cast<ssize_t>(c.holds.size()));
    }
    const int status = InChild(
        [&] {
          const std::vector<TitleRecord> read = ReadTitleFile(h.disk, "LIBFIL", LineLength::Whole);
          return read == c.records ? 0 : 1;
        },
        10);
    if (writer >= 0) close(writer);
    ASSERT_NE(status, -1) << "the read waited";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

// No rewrite reaches the FIFO or the device: a replacement or an append of it fails, saying
// that it is not a regular file, and nothing is made beside it.
TEST(FilesOddFiles, ATitleFileThatIsNoRegularFileIsNeverWritten) {
  for (const OpenMode mode : {OpenMode::Replace, OpenMode::Append}) {
    for (const char* kind : {"fifo", "device"}) {
      SCOPED_TRACE(std::string(kind) + (mode == OpenMode::Replace ? ", replaced" : ", appended"));
      Harness h;
      std::string device;
      if (std::string(kind) == "fifo") {
        ASSERT_EQ(mkfifo("node", 0644), 0);
      } else {
        device = MakeNullDevice("node");
      }
      ASSERT_EQ(symlink("node", "CURRFIL"), 0);
      try {
        h.disk.Open(1, "CURRFIL", mode);
        ADD_FAILURE() << "opened";
      } catch (const DiskFailure& e) {
        EXPECT_STREQ(e.what(), "cannot write CURRFIL: it is not a regular file");
      }
      EXPECT_FALSE(h.disk.IsOpen(1));
      EXPECT_TRUE(device.empty() ? IsFifo("node") : IsNullDevice(device));
      EXPECT_FALSE(h.FileExists("node.new"));
      EXPECT_FALSE(h.FileExists("CURRFIL.new"));
    }
  }
}

// Clear file on a LIBFIL that leads to a device: the disk prompt instead of "LIBFIL cleared",
// and the device is still the device.
TEST(FilesOddFiles, ClearFileOfADeviceMeetsTheDiskPrompt) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a link to a device" : "a device");
    Harness h;
    const std::string device = MakeNullDevice(linked ? "null" : "LIBFIL");
    if (linked) {
      ASSERT_EQ(symlink("null", "LIBFIL"), 0);
    }
    h.program.activeFile = TitleFile::Library;
    h.program.currentMenu = Menu::Modify;
    h.program.currentItem = 3;
    RowHistory row8(h, 8);
    std::string prompt;
    h.console.onWait = [&](int taken) {
      if (taken == 1) prompt = h.Text(25);
    };
    h.Press("y").Press(key::Return).Press(key::Esc);  // retried once, then back to the menu
    EXPECT_EQ(h.Run(ClearFile), std::nullopt);
    EXPECT_TRUE(h.returnedToMenu);
    EXPECT_EQ(prompt, PromptFor("LIBFIL"));
    EXPECT_EQ(h.beeps(), 2);
    EXPECT_FALSE(row8.Saw("               LIBFIL cleared.  Press any key to return to menu."));
    EXPECT_TRUE(IsNullDevice(device));
    EXPECT_FALSE(h.FileExists("LIBFIL.new"));
    EXPECT_FALSE(h.FileExists("null.new"));
  }
}

// Delete title after the user's link CURRFIL has been pointed at a device: the device reads
// as empty, and the rewrite that would have put an empty file in its place meets the prompt of
// its step (the one that opens WFL and the new CURRFIL, which names WFL).
TEST(FilesOddFiles, DeleteTitleOfADeviceMeetsTheDiskPrompt) {
  Harness h;
  h.WriteFile("month", Records({{"ALPHA", " 5120800"}, {"BETA", ""}}));
  ASSERT_EQ(symlink("month", "CURRFIL"), 0);
  h.program.activeFile = TitleFile::Current;
  h.program.currentMenu = Menu::Edit;
  h.program.currentItem = 1;
  h.Type("alpha").Press(key::Return).Press(key::Esc);
  ASSERT_EQ(h.Run(LocateTitle), std::nullopt);
  ASSERT_TRUE(h.program.titleLocated);
  const std::string device = MakeNullDevice("null");
  ASSERT_EQ(unlink("CURRFIL"), 0);
  ASSERT_EQ(symlink("null", "CURRFIL"), 0);
  std::string prompt;
  h.console.onWait = [&](int) { prompt = h.Text(25); };
  h.Press(key::Esc);
  EXPECT_EQ(h.Run(DeleteTitle), std::nullopt);
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(prompt, PromptFor("WFL"));
  EXPECT_TRUE(IsNullDevice(device));
  EXPECT_EQ(h.ReadFile("month"), Records({{"ALPHA", " 5120800"}, {"BETA", ""}}));
  EXPECT_FALSE(h.FileExists("null.new"));
}

// Waits for the child to end, at most five seconds after `signo` is sent to it once it has
// begun: its wait status, or -1 when it went on.
int EndsAfter(pid_t child, int signo) {
  usleep(100'000);  // into the call that waits or the read that never ends
  kill(child, signo);
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    usleep(10'000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

// In the full-screen program an ending signal only notes itself; a file call that it interrupts
// is not made again but fails, and the Disk then ends the program (128 + N) instead of
// reporting a disk failure. So an open that waits for a FIFO's other end, and a device that
// never ends (/dev/zero behind LIBFIL), end with the signal.
TEST(FilesOddFiles, AnEndingSignalEndsACallThatWaitsOrAReadThatNeverEnds) {
  struct Case {
    const char* what;
    int signo;
    std::function<int(Harness&)> body;  // the child's status: what the call came back with
  };
  const Case cases[] = {
      {"an open that waits for a FIFO's reader, SIGTERM", SIGTERM,
       [](Harness&) {
         const int fd = RealFileSystem().Open("fifo", O_WRONLY, 0);
         return fd == -EINTR ? 128 + PendingEndSignal() : 1;
       }},
      {"an open that waits for a FIFO's writer, SIGHUP", SIGHUP,
       [](Harness&) {
         const int fd = RealFileSystem().Open("fifo", O_RDONLY, 0);
         return fd == -EINTR ? 128 + PendingEndSignal() : 1;
       }},
      {"a LIBFIL that never ends, SIGTERM", SIGTERM,
       [](Harness&) {
         try {
           Disk disk;  // the real file system
           disk.Open(1, "LIBFIL", OpenMode::Read);
           disk.ReadRecord(1, LineLength::Cut);
           return 1;
         } catch (const ProgramEnd& end) {
           return end.status;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", "LIBFIL"), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallTerminalSignals();
      _exit(c.body(h));
    }
    const int status = EndsAfter(child, c.signo);
    ASSERT_NE(status, -1) << "the call went on after the signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signo)
        << "wait status " << status;
  }
}

// A Disk call that an ending signal interrupted ends the program instead of failing; closing a
// channel, which cannot fail, keeps the signal for the next look.
TEST(FilesOddFiles, AnInterruptedDiskCallEndsTheProgram) {
  // The signal has come, and the write was interrupted.
  struct Interrupted : ForwardingFileSystem {
    long WriteAt(int, const char*, size_t, long long) override {
      NoteEndSignal(SIGTERM);
      return -EINTR;
    }
  } files;
  Harness h;
  Disk disk(files);
  disk.Open(1, "LIBFIL", OpenMode::Append);
  try {
    disk.WriteRecord(1, "TITLE", "data");
    ADD_FAILURE() << "written";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 128 + SIGTERM);
  } catch (const DiskFailure& failure) {
    ADD_FAILURE() << failure.what();
  }
  EXPECT_EQ(PendingEndSignal(), 0);  // acted on
  EXPECT_EQ(h.ReadFile("LIBFIL"), "");

  disk.Open(2, "WFL", OpenMode::Write);
  disk.WriteRecord(2, "TITLE", "data");  // buffered
  disk.Close(2);                         // its push is interrupted
  EXPECT_FALSE(disk.IsOpen(2));
  EXPECT_EQ(PendingEndSignal(), SIGTERM);  // for the next wait to see
  EXPECT_THROW(EndIfSignalled(), ProgramEnd);
}

}  // namespace
}  // namespace kdl::test
