/*
 * Redraws one status line in place when the reader calls back, writing only if the percent or MiB
 * count shown has changed.
 */
#include "cli/ReadProgress.h"

#include <algorithm>

namespace kdl::cli {

ReadProgress::~ReadProgress() {
  if (shown_) io_.err << '\r' << std::string(width_, ' ') << '\r' << std::flush;
}

void ReadProgress::Show() {
  const long long done = input_.Consumed();
  std::string text;
  if (input_.Size() > 0) {
    const long long percent = std::min(100LL, done * 100 / input_.Size());
    if (percent == last_) return;
    last_ = percent;
    text = std::to_string(percent) + "%";
  } else {
    const long long mib = done >> 20;
    if (mib == last_) return;
    last_ = mib;
    text = std::to_string(mib) + " MiB";
  }
  const std::string line =
      "KDL " + std::string(command_) + ": reading " + input_.Name() + ": " + text;
  // The width never shrinks, so the destructor's blanks cover the longest line drawn.
  width_ = std::max(width_, line.size());
  io_.err << '\r' << line << std::flush;
  shown_ = true;
}

}  // namespace kdl::cli
