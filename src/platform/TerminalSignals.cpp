#include "platform/TerminalSignals.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "base/ProgramEnd.h"

namespace kdl {

namespace {

// Signal state, shared with the handlers.
volatile std::sig_atomic_t gEndSignal = 0;  // SIGINT, SIGTERM or SIGHUP seen
volatile std::sig_atomic_t gHaveSavedModes = 0;
struct termios gSavedModes;  // the terminal modes from before curses
int gTtyFd = -1;
char gResetText[512];  // sequences that restore the terminal's display
std::size_t gResetLength = 0;

constexpr std::array<int, 3> EndSignals{SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 5> CrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
std::array<struct sigaction, EndSignals.size()> gOldEnd{};
std::array<struct sigaction, CrashSignals.size()> gOldCrash{};

void OnEndSignal(int signo) {
  gEndSignal = signo;
}

// A crash: give the user the terminal back in its old modes, then die of the signal as before.
void OnCrashSignal(int signo) {
  if (gHaveSavedModes) {
    if (gResetLength > 0) {
      ssize_t written = write(gTtyFd, gResetText, gResetLength);
      (void)written;
    }
    tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  }
  std::signal(signo, SIG_DFL);
  std::raise(signo);
}

}  // namespace

bool SaveTerminalModes(int fd) {
  gTtyFd = fd;
  gHaveSavedModes = tcgetattr(fd, &gSavedModes) == 0 ? 1 : 0;
  return gHaveSavedModes != 0;
}

void KeepDisplayResetText() {
  gResetLength = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* text = tigetstr(cap);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
    const std::size_t n = std::strlen(text);
    if (gResetLength + n > sizeof gResetText) break;
    std::memcpy(gResetText + gResetLength, text, n);
    gResetLength += n;
  }
}

void ForgetTerminalModes() {
  gHaveSavedModes = 0;
  gResetLength = 0;
}

void InstallTerminalSignals() {
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  end.sa_flags = 0;  // no SA_RESTART: a blocked read returns, and the wait sees the flag
  for (std::size_t i = 0; i < EndSignals.size(); ++i) {
    sigaction(EndSignals[i], nullptr, &gOldEnd[i]);
    if (gOldEnd[i].sa_handler != SIG_IGN) sigaction(EndSignals[i], &end, nullptr);
  }

  struct sigaction crash {};
  crash.sa_handler = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
    sigaction(CrashSignals[i], &crash, &gOldCrash[i]);
  }
}

void RestoreTerminalSignals() {
  for (std::size_t i = 0; i < EndSignals.size(); ++i) {
    sigaction(EndSignals[i], &gOldEnd[i], nullptr);
  }
  for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
    sigaction(CrashSignals[i], &gOldCrash[i], nullptr);
  }
}

void EndIfSignalled() {
  if (gEndSignal != 0) {
    const int signo = gEndSignal;
    gEndSignal = 0;
    throw ProgramEnd{ExitSignalBase + signo, ""};
  }
}

}  // namespace kdl
