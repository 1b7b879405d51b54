#include "platform/terminal/TerminalSignals.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/EndSignal.h"
#include "platform/terminal/TerminalModes.h"

namespace kdl {

namespace {

// Signal state, shared with the handlers.
volatile std::sig_atomic_t gHaveSavedModes = 0;
struct termios gSavedModes;  // the terminal modes from before curses
int gTtyFd = -1;
char gResetText[512];  // sequences that restore the terminal's display
std::size_t gResetLength = 0;

// Crash signals. The first four come back when the handler returns from a fault of the
// program's own, since the faulting instruction runs again.
constexpr std::array<int, 4> FaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::array<int, 7> CrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                          SIGABRT, SIGSYS, SIGTRAP};

// Every other signal whose default action ends the process (SIGKILL and SIGSTOP cannot be
// caught; SIGPIPE and SIGXFSZ are ignored instead).
std::vector<int> EndingSignals() {
  std::vector<int> list{SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,
                        SIGALRM, SIGTERM, SIGVTALRM, SIGPROF, SIGXCPU};
#ifdef SIGSTKFLT
  list.push_back(SIGSTKFLT);
#endif
#ifdef SIGIO
  list.push_back(SIGIO);
#endif
#ifdef SIGPWR
  list.push_back(SIGPWR);
#endif
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) list.push_back(n);
  return list;
}

// Signals that would end the process where the failing call says enough: a write to a pipe
// that has lost its reader fails with EPIPE, a write over the file-size limit with EFBIG, and
// each meets its prompt as a printer or a full disk does.
constexpr std::array<int, 2> IgnoredSignals{SIGPIPE, SIGXFSZ};

bool IsIgnoredByUs(int signo) {
  for (int s : IgnoredSignals) {
    if (s == signo) return true;
  }
  return false;
}

constexpr int MaxSignal = 65;
// What each signal had before us, and whether we put something in its place.
std::array<struct sigaction, MaxSignal> gOld{};
std::array<bool, MaxSignal> gOurs{};
// Whether each signal was left to its default action before curses started.
std::array<bool, MaxSignal> gDefaultBeforeCurses{};
bool gNotedBeforeCurses = false;

void OnEndSignal(int signo) {
  NoteEndSignal(signo);
}

bool IsFunction(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 ||
         (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

bool IsFault(int signo, const siginfo_t* info) {
  if (info == nullptr || info->si_code <= 0) return false;  // sent by a process, not a fault
  for (int s : FaultSignals) {
    if (s == signo) return true;
  }
  return false;
}

// A crash: give the user the terminal back in its old modes, then go on as without us.
void OnCrashSignal(int signo, siginfo_t* info, void*) {
  if (gHaveSavedModes) {
    if (gResetLength > 0) {
      ssize_t written = write(gTtyFd, gResetText, gResetLength);
      (void)written;
    }
    tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  }
  if (signo > 0 && signo < MaxSignal) {
    const struct sigaction& before = gOld[static_cast<std::size_t>(signo)];
    if (IsFunction(before) && IsFault(signo, info)) {
      // The fault comes again as this returns, and reaches the earlier handler with its own
      // context (a sanitizer reports it).
      sigaction(signo, &before, nullptr);
      return;
    }
  }
  std::signal(signo, SIG_DFL);
  std::raise(signo);
}

bool IsDefault(int signo) {
  struct sigaction now {};
  return sigaction(signo, nullptr, &now) == 0 && !IsFunction(now) && now.sa_handler == SIG_DFL;
}

// Puts our action in place where the signal had its default action (before curses, which
// replaced some of them with its own).
void InstallWhereDefault(int signo, const struct sigaction& ours) {
  const auto n = static_cast<std::size_t>(signo);
  if (!(gNotedBeforeCurses ? gDefaultBeforeCurses[n] : IsDefault(signo))) return;
  if (sigaction(signo, &ours, &gOld[n]) == 0) gOurs[n] = true;
}

}  // namespace

bool SaveTerminalModes(int fd) {
  gTtyFd = fd;
  gHaveSavedModes = tcgetattr(fd, &gSavedModes) == 0 ? 1 : 0;
  return gHaveSavedModes != 0;
}

void KeepDisplayResetText() {
  gResetLength = 0;
  auto keep = [](const char* text, std::size_t n) {
    if (gResetLength + n > sizeof gResetText) return;
    std::memcpy(gResetText + gResetLength, text, n);
    gResetLength += n;
  };
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* text = tigetstr(cap);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
    keep(text, std::strlen(text));
  }
  keep(TerminalModesOffText.data(), TerminalModesOffText.size());
}

void ForgetTerminalModes() {
  gHaveSavedModes = 0;
  gResetLength = 0;
}

void NoteSignalsBeforeCurses() {
  for (int signo = 1; signo < MaxSignal; ++signo) {
    gDefaultBeforeCurses[static_cast<std::size_t>(signo)] = IsDefault(signo);
  }
  gNotedBeforeCurses = true;
}

void InstallTerminalSignals() {
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  end.sa_flags = 0;  // no SA_RESTART: a blocked read returns, and the wait sees the flag
  for (int signo : EndingSignals()) InstallWhereDefault(signo, end);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signo : IgnoredSignals) InstallWhereDefault(signo, ignore);

  // A crash handler goes in whatever was there: it hands a fault on to an earlier handler.
  struct sigaction crash {};
  crash.sa_sigaction = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_SIGINFO | SA_RESETHAND;
  for (int signo : CrashSignals) {
    const auto n = static_cast<std::size_t>(signo);
    if (sigaction(signo, &crash, &gOld[n]) == 0) gOurs[n] = true;
  }
}

void RestoreTerminalSignals() {
  for (int signo = 1; signo < MaxSignal; ++signo) {
    const auto n = static_cast<std::size_t>(signo);
    if (!gOurs[n]) continue;
    gOurs[n] = false;
    struct sigaction now {};
    if (sigaction(signo, nullptr, &now) != 0) continue;
    const bool stillOurs =
        (now.sa_flags & SA_SIGINFO) != 0
            ? now.sa_sigaction == OnCrashSignal
            : now.sa_handler == OnEndSignal || (IsIgnoredByUs(signo) && now.sa_handler == SIG_IGN);
    if (stillOurs) sigaction(signo, &gOld[n], nullptr);
  }
}

}  // namespace kdl
