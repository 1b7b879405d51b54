// Temporary files that an ending signal and the exit remove, as git's tempfile.c does: a new file
// written beside the one it is to replace never outlives the program, whatever signal ends it
// (only kill -9 or a crash can leave one).
//
// While a temporary is on the list, every ending signal whose action is the default (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, the real-time signals ...) first
// removes the temporaries on the list, in its handler (unlink from a fixed table of paths, which
// is safe there), and then ends the process as it would have without it, so the shell still
// sees 128 + N. SIGXFSZ is ignored meanwhile, so a write beyond the file-size limit (ulimit -f)
// fails (EFBIG) and is reported, and the failure drops the temporary. A signal that has a handler
// of its own (the full-screen program's, which leads to its exit path, where the temporaries are
// dropped) or that was ignored is left alone. Once nothing is on the list, the signals' actions
// are put back.
#pragma once

#include <csignal>
#include <string>

namespace kdl {

// One place on the list.
class LiveTemporary {
 public:
  LiveTemporary() = default;
  ~LiveTemporary() { Release(); }  // off the list; the file is not removed
  LiveTemporary(const LiveTemporary&) = delete;
  LiveTemporary& operator=(const LiveTemporary&) = delete;

  // Takes a place for `path`, which is not yet removed by anything: false when the list is full
  // or the path too long for it (the caller then does not make the file).
  bool Claim(const std::string& path);
  // The file has been made: from now on an ending signal and the exit remove it.
  void Arm() noexcept;
  // The file is gone, or has been renamed into its place: off the list.
  void Release() noexcept;

 private:
  int slot_ = -1;
};

// Holds the ending signals off while it lives, so that making a temporary and putting it on the
// list (or renaming it and taking it off) is one step for them; a signal that comes meanwhile is
// delivered at the end.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;  // the signal mask from before
};

}  // namespace kdl
