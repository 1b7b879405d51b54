// What the benchmarks share: timing, medians, shell commands and a scratch directory.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kdl::bench {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds that the work takes.
inline double Seconds(const std::function<void()>& work) {
  auto t0 = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs a shell command; a failure ends the benchmark.
inline void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// A fresh directory under the system's temporary directory; empty when none can be made.
inline std::string ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kdl-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// The directory a benchmark works in: the one given, or a fresh scratch directory; it becomes
// the current directory. Returns it, or an empty text when none could be made.
inline std::string EnterWorkDirectory(const char* given) {
  std::string dir = given != nullptr ? given : "";
  if (dir.empty()) dir = ScratchDirectory();
  if (!dir.empty()) std::filesystem::current_path(dir);
  return dir;
}

}  // namespace kdl::bench
