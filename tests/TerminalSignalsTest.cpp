// The signals of the full-screen program, each case in a forked child, so that the handlers, the
// signals and the crashes never touch the test process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/ProgramEnd.h"
#include "platform/terminal/TerminalSignals.h"

namespace kdl::test {
namespace {

// Runs `body` in a child and returns its wait status. The child ends with the status that body
// returns, or with 128 + N when a wait would have ended the program for signal N.
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int status = 0;
    try {
      status = body();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

bool ExitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

TEST(TerminalSignals, EndingSignalsLeaveThroughTheExitPathWith128PlusN) {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGTERM,   SIGQUIT, SIGUSR1,  SIGUSR2,
                              SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  for (int signo : signals) {
    const int status = InChild([signo] {
      InstallTerminalSignals();
      kill(getpid(), signo);  // caught: only the flag is set
      EndIfSignalled();       // the next wait ends the program
      return 0;
    });
    EXPECT_TRUE(ExitedWith(status, 128 + signo)) << strsignal(signo) << ": wait status " << status;
  }
}

// A file too large for its limit (ulimit -f): the signal is ignored, so the write fails with
// EFBIG, as on a full disk, and the program goes on to its disk prompt instead of ending; and
// the default action comes back at the end.
TEST(TerminalSignals, FileSizeLimitFailsTheWriteAndTheProgramGoesOn) {
  const int status = InChild([] {
    InstallTerminalSignals();
    rlimit limit{0, 0};  // no file may grow
    char path[] = "/tmp/kdl-xfsz.XXXXXX";
    const int fd = mkstemp(path);
    unlink(path);
    if (fd < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    if (write(fd, "x", 1) != -1 || errno != EFBIG) return 2;
    EndIfSignalled();         // nothing to end for
    kill(getpid(), SIGXFSZ);  // sent by hand: ignored too
    EndIfSignalled();
    RestoreTerminalSignals();
    struct sigaction now {};
    sigaction(SIGXFSZ, nullptr, &now);
    return now.sa_handler == SIG_DFL ? 0 : 3;
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << "wait status " << status;
}

TEST(TerminalSignals, WriteToAPipeWithoutReaderFailsWithEpipe) {
  const int status = InChild([] {
    InstallTerminalSignals();
    int ends[2];
    if (pipe(ends) != 0) return 1;
    close(ends[0]);
    if (write(ends[1], "x", 1) != -1 || errno != EPIPE) return 2;
    EndIfSignalled();  // nothing to end for
    return 0;
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << "wait status " << status;
}

int gForeignCalls = 0;
void ForeignHandler(int) {
  ++gForeignCalls;
}

TEST(TerminalSignals, IgnoredOrAlreadyHandledSignalsAreLeftAlone) {
  const int status = InChild([] {
    signal(SIGUSR1, SIG_IGN);  // as nohup or a background job would
    signal(SIGUSR2, ForeignHandler);
    InstallTerminalSignals();
    kill(getpid(), SIGUSR1);
    kill(getpid(), SIGUSR2);
    EndIfSignalled();
    return gForeignCalls == 1 ? 0 : 1;
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << "wait status " << status;
}

// curses puts in handlers of its own for some signals (SIGINT, SIGTERM) that end the program
// its way: those noted as default before curses started get ours all the same.
TEST(TerminalSignals, HandlersThatCursesPutInAreReplaced) {
  const int status = InChild([] {
    signal(SIGUSR2, ForeignHandler);  // there before curses: stays
    NoteSignalsBeforeCurses();
    signal(SIGTERM, ForeignHandler);  // as curses does
    InstallTerminalSignals();
    kill(getpid(), SIGUSR2);
    if (gForeignCalls != 1) return 1;
    kill(getpid(), SIGTERM);
    if (gForeignCalls != 1) return 2;
    EndIfSignalled();
    return 3;
  });
  EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM)) << "wait status " << status;
}

struct sigaction ActionOf(int signo) {
  struct sigaction now {};
  sigaction(signo, nullptr, &now);
  return now;
}

// At the end the earlier handlers come back, but only where ours are still in place.
TEST(TerminalSignals, RestoreOnlyWhereOursAreStillInPlace) {
  const int status = InChild([] {
    signal(SIGSEGV, ForeignHandler);  // a sanitizer's, say
    InstallTerminalSignals();
    if (ActionOf(SIGPIPE).sa_handler != SIG_IGN) return 1;
    signal(SIGUSR1, ForeignHandler);  // put in by someone else meanwhile
    RestoreTerminalSignals();
    if (ActionOf(SIGUSR1).sa_handler != ForeignHandler) return 2;
    if (ActionOf(SIGUSR2).sa_handler != SIG_DFL) return 3;
    if (ActionOf(SIGTERM).sa_handler != SIG_DFL) return 4;
    if (ActionOf(SIGPIPE).sa_handler != SIG_DFL) return 5;
    if (ActionOf(SIGSEGV).sa_handler != ForeignHandler) return 6;
    return 0;
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << "wait status " << status;
}

// A pseudo-terminal whose modes the crash handler must put back.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  bool Echoes() const {
    termios modes{};
    return tcgetattr(slave, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
  }
};

// Makes the terminal raw, as curses does, after its modes were saved.
bool SaveThenRaw(int fd) {
  if (!SaveTerminalModes(fd)) return false;
  termios raw{};
  tcgetattr(fd, &raw);
  cfmakeraw(&raw);
  return tcsetattr(fd, TCSANOW, &raw) == 0;
}

int gPipeToParent = -1;
void EarlierCrashHandler(int, siginfo_t* info, void*) {
  // Reports where the fault was, as a sanitizer would, and ends the process its own way.
  const char mark = info != nullptr && info->si_code > 0 ? 'F' : 'K';
  (void)!write(gPipeToParent, &mark, 1);
  _exit(42);
}

void InstallEarlierCrashHandler() {
  struct sigaction earlier {};
  earlier.sa_sigaction = EarlierCrashHandler;
  sigemptyset(&earlier.sa_mask);
  earlier.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &earlier, nullptr);
}

// A real fault: a write to a page that may not be written (no undefined behaviour that a
// sanitizer would catch first).
void Fault() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

TEST(TerminalSignals, AFaultRestoresTheModesAndReachesTheEarlierHandler) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(pty.Echoes());
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const int status = InChild([&] {
    close(report[0]);
    gPipeToParent = report[1];
    InstallEarlierCrashHandler();
    if (!SaveThenRaw(pty.slave)) return 1;
    InstallTerminalSignals();
    Fault();
    return 2;
  });
  close(report[1]);
  char mark = 0;
  EXPECT_EQ(read(report[0], &mark, 1), 1);
  close(report[0]);
  EXPECT_EQ(mark, 'F') << "the earlier handler saw the fault with its own details";
  EXPECT_TRUE(ExitedWith(status, 42)) << "wait status " << status;
  EXPECT_TRUE(pty.Echoes()) << "the terminal modes were not put back";
}

// Without an earlier handler, or for a crash signal sent from outside, the program dies of the
// signal as before, with the modes put back.
TEST(TerminalSignals, OtherCrashesDieOfTheSignal) {
  struct Case {
    const char* what;
    bool earlier;
    int signo;  // sent; 0 for a real fault
  };
  const Case cases[] = {
      {"a fault, no earlier handler", false, 0},
      {"SIGSEGV sent from outside, with an earlier handler", true, SIGSEGV},
      {"abort", false, SIGABRT},
      {"SIGBUS sent", false, SIGBUS},
  };
  for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps a fault for itself even after SIGSEGV is set back to its default:
    // the process then ends with the sanitizer's report, not of the signal. The plain build
    // runs this row.
    if (!c.earlier && c.signo == 0) continue;
#endif
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const int status = InChild([&] {
      // No earlier handler means none at all: a sanitizer's own is taken away here.
      if (c.earlier) {
        InstallEarlierCrashHandler();
      } else {
        signal(SIGSEGV, SIG_DFL);
      }
      gPipeToParent = -1;
      if (!SaveThenRaw(pty.slave)) return 1;
      InstallTerminalSignals();
      if (c.signo == SIGABRT) abort();
      if (c.signo != 0) kill(getpid(), c.signo);
      if (c.signo == 0) Fault();
      return 2;
    });
    const int expected = c.signo == 0 ? SIGSEGV : c.signo;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == expected)
        << c.what << ": wait status " << status;
    EXPECT_TRUE(pty.Echoes()) << c.what << ": the terminal modes were not put back";
  }
}

}  // namespace
}  // namespace kdl::test
