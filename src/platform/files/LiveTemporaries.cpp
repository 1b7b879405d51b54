#include "platform/files/LiveTemporaries.h"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kdl {

namespace {

constexpr int Places = 16;
constexpr int MaxSignal = 65;

// The list, shared with the handler: a place is taken while `claimed`, and its file is removed
// by a signal or the exit while `armed`.
std::array<bool, Places> gClaimed{};
volatile std::sig_atomic_t gArmed[Places] = {};
char gPaths[Places][PATH_MAX];
int gArmedCount = 0;

// What each signal had before the list needed it, and whether ours is in its place.
std::array<struct sigaction, MaxSignal> gOld{};
std::array<bool, MaxSignal> gOurs{};
bool gAtExit = false;

// The signals whose default action ends the process and that can be caught (SIGPIPE among them:
// a temporary must not outlive a write to a pipe that lost its reader either).
const sigset_t& EndingSignals() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    for (int signo : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU,
                      SIGVTALRM, SIGPROF}) {
      sigaddset(&s, signo);
    }
#ifdef SIGSTKFLT
    sigaddset(&s, SIGSTKFLT);
#endif
#ifdef SIGIO
    sigaddset(&s, SIGIO);
#endif
#ifdef SIGPWR
    sigaddset(&s, SIGPWR);
#endif
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) sigaddset(&s, n);
    return s;
  }();
  return set;
}

void RemoveArmed() {
  for (int n = 0; n < Places; ++n) {
    if (gArmed[n]) {
      ::unlink(gPaths[n]);
      gArmed[n] = 0;
    }
  }
}

// Removes the temporaries, then ends the process by the signal: SA_RESETHAND has put the
// default action back, and the signal raised again is delivered as the handler returns.
void OnEndingSignal(int signo) {
  const int saved = errno;
  RemoveArmed();
  ::raise(signo);
  errno = saved;
}

bool IsDefault(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

void Install() {
  struct sigaction remove {};
  remove.sa_handler = OnEndingSignal;
  remove.sa_mask = EndingSignals();  // one handler at a time
  remove.sa_flags = SA_RESETHAND;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signo = 1; signo < MaxSignal; ++signo) {
    const bool ending = sigismember(&EndingSignals(), signo) == 1;
    if (!ending && signo != SIGXFSZ) continue;
    const auto n = static_cast<size_t>(signo);
    struct sigaction now {};
    if (sigaction(signo, nullptr, &now) != 0 || !IsDefault(now)) continue;
    if (sigaction(signo, ending ? &remove : &ignore, &gOld[n]) == 0) gOurs[n] = true;
  }
  if (!gAtExit) {
    gAtExit = std::atexit(RemoveArmed) == 0;
  }
}

// Puts back what each signal had, where ours is still in place.
void Uninstall() {
  for (int signo = 1; signo < MaxSignal; ++signo) {
    const auto n = static_cast<size_t>(signo);
    if (!gOurs[n]) continue;
    gOurs[n] = false;
    struct sigaction now {};
    if (sigaction(signo, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0) continue;
    if (now.sa_handler == (signo == SIGXFSZ ? SIG_IGN : OnEndingSignal)) {
      sigaction(signo, &gOld[n], nullptr);
    }
  }
}

}  // namespace

bool LiveTemporary::Claim(const std::string& path) {
  Release();
  if (path.empty() || path.size() >= PATH_MAX) return false;
  for (int n = 0; n < Places; ++n) {
    if (gClaimed[static_cast<size_t>(n)]) continue;
    gClaimed[static_cast<size_t>(n)] = true;
    std::memcpy(gPaths[n], path.c_str(), path.size() + 1);
    slot_ = n;
    return true;
  }
  return false;
}

void LiveTemporary::Arm() noexcept {
  if (slot_ < 0 || gArmed[slot_]) return;
  if (gArmedCount++ == 0) Install();
  gArmed[slot_] = 1;
}

void LiveTemporary::Release() noexcept {
  if (slot_ < 0) return;
  if (gArmed[slot_]) {
    gArmed[slot_] = 0;
    if (--gArmedCount == 0) Uninstall();
  }
  gClaimed[static_cast<size_t>(slot_)] = false;
  slot_ = -1;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigprocmask(SIG_BLOCK, &EndingSignals(), &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace kdl
