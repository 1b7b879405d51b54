// The real printer, the file PRN, with the faults a user meets made real: PRN a directory, a
// file without write permission, a full device, a pipe with no reader or whose reader goes
// away, PRN removed or replaced between jobs. Each failure brings the printer prompt; Return
// once the cause is gone goes on, and PRN (or the program reading the pipe) gets every printed
// line once.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "base/ProgramEnd.h"
#include "harness/Harness.h"
#include "harness/RealFaults.h"
#include "listing/PrintPrinter.h"
#include "platform/terminal/TerminalSignals.h"

namespace kdl::test {
namespace {

const std::string PrinterPrompt =
    "Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu.";
const std::string Heading =
    Repeat(' ', 28) + "TELEMINDER LIBRARY FILE" + Repeat(' ', 16) + "12-22-2026";
const std::string Printed = Heading + "\n\n\nALIEN - x\nB - y\n";

// Print of a LIBFIL of two records through the real printer.
struct PrintRun : Harness {
  explicit PrintRun(size_t blockSize = Printer::DefaultBlockSize) : prn("PRN", blockSize) {
    program.activeFile = TitleFile::Library;
    WriteFile("LIBFIL", Records({{"ALIEN", "x"}, {"B", "y"}}));
  }
  // Runs the Print; `atPrompt` is called at each printer prompt before Return is pressed.
  void Go(const std::function<void()>& atPrompt = [] {}) {
    console.onWait = [this, atPrompt](int) {
      if (Text(25) != PrinterPrompt) {
        Press(" ");  // the closing "Press any key to continue."
        return;
      }
      ++prompts;
      atPrompt();
      Press(key::Return);
    };
    Run([this](Program& p, Platform&) {
      Platform real{screen, console, clock, prn, disk};
      PrintPrinter(p, real);
    });
  }
  std::string Pipe(int fd) const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  }
  FilePrinter prn;
  int prompts = 0;
};

TEST(PrinterFile, APrnThatCannotBeOpenedGetsThePrompt) {
  PrintRun h;
  ASSERT_EQ(mkdir("PRN", 0755), 0);
  h.Go([&] {
    EXPECT_EQ(h.prompts, 1);
    rmdir("PRN");
  });
  EXPECT_EQ(h.prompts, 1);
  EXPECT_EQ(h.ReadFile("PRN"), Printed);
}

// Runs the work as a user who is not root (nobody), in a child process when the test runs as
// root; returns what the work returned, false when the user could not be changed.
bool AsUserWhoIsNotRoot(const std::string& dir, const std::function<bool()>& work) {
  if (geteuid() != 0) return work();
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  const pid_t child = fork();
  if (child == 0) {
    const bool changed = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    _exit(changed && geteuid() != 0 && work() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PrinterFile, APrnWithoutWritePermissionGetsThePromptUntilItIsWritable) {
  PrintRun h;
  h.WriteFile("PRN", "earlier\n");
  chmod("PRN", 0444);
  if (geteuid() == 0) {
    ASSERT_EQ(chown("PRN", 65534, 65534), 0);  // so that its owner can make it writable
  }
  const bool ok = AsUserWhoIsNotRoot(h.dir, [&] {
    h.Go([&] { chmod("PRN", 0644); });
    return h.prompts == 1 && h.ReadFile("PRN") == "earlier\n" + Printed;
  });
  EXPECT_TRUE(ok) << "as a user who is not root: one prompt, then PRN written";
}

TEST(PrinterFile, AFullDeviceGetsThePrompt) {
  // PRN a symbolic link to /dev/full: every write fails with no space left.
  PrintRun h;
  ASSERT_EQ(symlink("/dev/full", "PRN"), 0);
  h.Go([&] { std::filesystem::remove("PRN"); });
  EXPECT_EQ(h.prompts, 1);
  EXPECT_EQ(h.ReadFile("PRN"), Printed);
}

TEST(PrinterFile, AWriteCutShortIsCutBackAndWrittenOnceAfterReturn) {
  // PRN already holds an earlier job. The file may grow only into the middle of ALIEN's line:
  // the block that fails is cut back, so PRN holds whole lines while the prompt is shown, and
  // after Return every line once. With the real block, the one block is written in the last
  // step; with blocks of one byte, every step writes its whole lines.
  const std::string earlier = "an earlier job\n";
  for (const size_t blockSize : {Printer::DefaultBlockSize, size_t{1}}) {
    PrintRun h(blockSize);
    h.WriteFile("PRN", earlier);
    const size_t tear = earlier.size() + Printed.find("ALIEN") + 3;
    std::string atPrompt;
    {
      FileSizeLimit limit(tear);
      h.Go([&] {
        atPrompt = h.ReadFile("PRN");
        limit.Lift();
      });
    }
    EXPECT_EQ(h.prompts, 1) << blockSize;
    EXPECT_EQ(atPrompt, earlier + (blockSize == 1 ? Heading + "\n\n\n" : "")) << blockSize;
    EXPECT_EQ(h.ReadFile("PRN"), earlier + Printed) << blockSize;
  }
}

TEST(PrinterFile, APrnReplacedAtThePromptIsOpenedAgainAndGetsTheRest) {
  // PRN stays open through the prompt, unless the name now leads elsewhere: here the full PRN
  // is moved away and a fresh one made at the prompt. The retry opens the new PRN and prints
  // the failed step again there: the old file keeps the whole lines before it, the new one
  // has the rest, nothing twice.
  const std::string earlier = "an earlier job\n";
  PrintRun h(1);
  h.WriteFile("PRN", earlier);
  {
    FileSizeLimit limit(earlier.size() + Printed.find("ALIEN") + 3);
    h.Go([&] {
      limit.Lift();
      std::filesystem::rename("PRN", "PRN.old");
      h.WriteFile("PRN", "");
    });
  }
  EXPECT_EQ(h.prompts, 1);
  EXPECT_EQ(h.ReadFile("PRN.old"), earlier + Heading + "\n\n\n");
  EXPECT_EQ(h.ReadFile("PRN"), "ALIEN - x\nB - y\n");
}

TEST(PrinterFile, APipeWithNoReaderGetsThePromptInsteadOfHanging) {
  PrintRun h;
  ASSERT_EQ(mkfifo("PRN", 0644), 0);
  int reader = -1;
  h.Go([&] { reader = open("PRN", O_RDONLY | O_NONBLOCK); });  // a print command starts
  ASSERT_GE(reader, 0);
  EXPECT_EQ(h.prompts, 1);
  EXPECT_EQ(h.Pipe(reader), Printed);
  close(reader);
}

TEST(PrinterFile, APipeWhoseReaderGoesAwayGetsThePromptAndGoesOnWithTheNext) {
  // Blocks of one byte: every step writes. Just before the write of ALIEN's line the reader
  // takes what is there and goes away; the write fails (no SIGPIPE: the signal is ignored, as
  // the program does). At the prompt another reader comes; Return goes on, and it gets the
  // rest, from ALIEN's line on.
  IgnoredSigpipe noSigpipe;
  PrintRun h(1);
  ASSERT_EQ(mkfifo("PRN", 0644), 0) << std::strerror(errno);
  int first = open("PRN", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(first, 0);
  std::string firstGot;
  struct LeavingReader : FilePrinter {
    using FilePrinter::FilePrinter;
    std::function<void(std::string_view)> beforeWrite;
    size_t WriteDevice(std::string_view bytes) override {
      beforeWrite(bytes);
      return FilePrinter::WriteDevice(bytes);
    }
  };
  LeavingReader prn("PRN", 1);
  prn.beforeWrite = [&](std::string_view bytes) {
    if (first >= 0 && bytes.find("ALIEN") != std::string_view::npos) {
      firstGot = h.Pipe(first);
      close(first);
      first = -1;
    }
  };
  int second = -1;
  h.console.onWait = [&](int) {
    if (h.Text(25) != PrinterPrompt) {
      h.Press(" ");
      return;
    }
    ++h.prompts;
    second = open("PRN", O_RDONLY | O_NONBLOCK);
    h.Press(key::Return);
  };
  h.Run([&](Program& p, Platform&) {
    Platform real{h.screen, h.console, h.clock, prn, h.disk};
    PrintPrinter(p, real);
  });
  ASSERT_GE(second, 0);
  EXPECT_EQ(h.prompts, 1);
  EXPECT_EQ(firstGot, Heading + "\n\n\n");
  EXPECT_EQ(h.Pipe(second), "ALIEN - x\nB - y\n");
  close(second);
}

// Reads from a FIFO, in a thread of its own: at most `limit` bytes (then it leaves, closing
// its end), or up to the end of the job when the limit is -1. The read end is opened here,
// without waiting, so that the reader is in place before the printer opens PRN; until a
// writer comes, a read finds no writer and returns nothing.
std::future<std::string> ReadPipe(const std::string& path, long long limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  return std::async(std::launch::async, [fd, limit] {
    std::string got;
    if (fd < 0) return got;
    char buffer[8192];
    for (;;) {
      size_t want = sizeof buffer;
      if (limit >= 0) want = std::min<size_t>(want, static_cast<size_t>(limit) - got.size());
      if (want == 0) break;
      const ssize_t n = read(fd, buffer, want);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        pollfd in{fd, POLLIN, 0};
        poll(&in, 1, 100);
      } else if (n == 0 && got.empty()) {
        usleep(1000);  // no writer yet
      } else {
        break;  // the end of the job
      }
    }
    close(fd);
    return got;
  });
}

TEST(PrinterFile, APipeWhoseReaderLeavesPartWayLosesNothingAndDoublesNothing) {
  // A printout far larger than a pipe holds, with the real blocks. The first reader takes
  // 300,003 bytes (in the middle of a line) and leaves while the pipe is full: the write fails
  // and the prompt shows; PRN stays open, so the bytes still in the pipe are kept for the next
  // reader, which starts at the prompt. After Return the two readers together have the whole
  // printout, every line once and whole; the job closes PRN before its closing wait, so the
  // second reader has seen the end of it by then.
  IgnoredSigpipe noSigpipe;
  alarm(120);  // a wait for ever would end the test run here
  std::vector<std::pair<std::string, std::string>> records;
  std::string expected = Heading + "\n\n";
  for (int i = 10000; i < 40000; ++i) {
    records.push_back({"TITLE " + std::to_string(i),
                       "notes on title " + std::to_string(i) + ", in a line of some length"});
    expected += "\n" + records.back().first + " - " + records.back().second;
  }
  expected += "\n";
  ASSERT_GT(expected.size(), 1'000'000u);
  PrintRun h;
  h.WriteFile("LIBFIL", Records(records));
  ASSERT_EQ(mkfifo("PRN", 0644), 0) << std::strerror(errno);
  const std::string prn = h.dir + "/PRN";
  std::future<std::string> first = ReadPipe(prn, 300'003);
  std::future<std::string> second;
  bool endSeenBeforeTheKey = false;
  h.console.onWait = [&](int) {
    if (h.Text(25) == PrinterPrompt) {
      ++h.prompts;
      if (!second.valid()) second = ReadPipe(prn, -1);
      h.Press(key::Return);
      return;
    }
    // The closing "Press any key to continue."
    endSeenBeforeTheKey =
        second.valid() && second.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    h.Press(" ");
  };
  h.Run([&](Program& p, Platform&) {
    Platform real{h.screen, h.console, h.clock, h.prn, h.disk};
    PrintPrinter(p, real);
  });
  ASSERT_TRUE(second.valid()) << "no printer prompt";
  const std::string firstGot = first.get();
  const std::string secondGot = second.get();
  alarm(0);
  EXPECT_EQ(h.prompts, 1);
  EXPECT_EQ(firstGot.size(), 300'003u);
  EXPECT_TRUE(endSeenBeforeTheKey) << "PRN was still open at the closing wait";
  EXPECT_EQ(firstGot.size() + secondGot.size(), expected.size());
  const std::string got = firstGot + secondGot;
  const size_t differ =
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
  EXPECT_TRUE(got == expected) << "the two parts are not the printout; they differ at byte "
                               << differ << ": '" << got.substr(differ, 60) << "' for '"
                               << expected.substr(differ, 60) << "'";
}

TEST(PrinterFile, TheEndOfAJobNeverWaitsForAPipeThatIsNotRead) {
  // A job that ends without its last step (Esc at a prompt, the end of the program) still
  // hands over what it printed, but to a pipe whose reader takes nothing it gives up at once
  // instead of waiting for ever. The next job prints to the pipe whole.
  IgnoredSigpipe noSigpipe;
  PrintRun h;
  ASSERT_EQ(mkfifo("PRN", 0644), 0);
  const int reader = open("PRN", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  alarm(60);                                  // a wait for ever would end the test run here
  h.prn.Print(std::string(300 * 1024, 'x'));  // more than a pipe holds
  h.prn.EndJob();
  const std::string taken = h.Pipe(reader);
  EXPECT_GT(taken.size(), 0u);
  EXPECT_LT(taken.size(), 300u * 1024);
  h.Go();
  alarm(0);
  EXPECT_EQ(h.Pipe(reader), Printed);  // the whole job, the pipe emptied as it went
  close(reader);
}

// Whether the process waits in a write to a pipe (as the kernel names the wait).
bool WaitsToWriteToAPipe(pid_t pid) {
  std::FILE* wchan = std::fopen(("/proc/" + std::to_string(pid) + "/wchan").c_str(), "r");
  if (wchan == nullptr) return false;
  char name[64] = {};
  const bool got = std::fgets(name, sizeof name, wchan) != nullptr;
  std::fclose(wchan);
  return got && std::strstr(name, "pipe_write") != nullptr;
}

// A signal that ends the program ends a print to a pipe whose reader never reads, through the
// one exit path (status 128 + N), whether it comes while the write waits or came just before
// it; and the end of the job that the exit path passes does not wait for the pipe again.
TEST(PrinterFile, AnEndSignalEndsAWriteThatWaitsForAPipeNeverRead) {
  struct Case {
    const char* what;
    int signo;
    bool beforeTheWrite;  // the signal comes while the block is made; otherwise during the write
  };
  const Case cases[] = {
      {"SIGTERM while the write waits", SIGTERM, false},
      {"SIGHUP while the write waits", SIGHUP, false},
      {"SIGTERM while the block is made", SIGTERM, true},
  };
  for (const Case& c : cases) {
    Harness h;
    ASSERT_EQ(mkfifo("PRN", 0644), 0);
    const int reader = open("PRN", O_RDONLY | O_NONBLOCK);  // kept open, never read
    ASSERT_GE(reader, 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        InstallTerminalSignals();
        FilePrinter printer("PRN");
        PrintJob job(printer);
        printer.Print(std::string(300 * 1024, 'x'));  // more than a pipe holds
        if (c.beforeTheWrite) kill(getpid(), c.signo);
        printer.Flush();
        status = 1;  // the pipe took it all: nobody read it, so this cannot be
      } catch (const ProgramEnd& end) {
        status = end.status;
      } catch (...) {
        status = 2;
      }
      _exit(status);
    }
    if (!c.beforeTheWrite) {
      for (int i = 0; i < 500 && !WaitsToWriteToAPipe(child); ++i) usleep(10'000);
      EXPECT_TRUE(WaitsToWriteToAPipe(child)) << c.what << ": the write did not wait";
      kill(child, c.signo);
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 500 && ended == 0; ++i) {
      ended = waitpid(child, &status, WNOHANG);
      if (ended == 0) usleep(10'000);
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << c.what << ": still writing 5 s after the signal";
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signo)
          << c.what << ": wait status " << status;
    }
    close(reader);
  }
}

TEST(PrinterFile, APrnRemovedOrReplacedBetweenJobsIsMadeOrUsedAfresh) {
  // One printer for the run, as in the program: each job opens PRN again.
  PrintRun h;
  h.Go();
  EXPECT_EQ(h.ReadFile("PRN"), Printed);
  std::filesystem::remove("PRN");  // printed with lp and removed
  h.Go();
  EXPECT_EQ(h.ReadFile("PRN"), Printed);
  h.WriteFile("OTHER", "another file\n");
  std::filesystem::rename("OTHER", "PRN");
  h.Go();
  EXPECT_EQ(h.ReadFile("PRN"), "another file\n" + Printed);
  EXPECT_EQ(h.prompts, 0);
}

}  // namespace
}  // namespace kdl::test
