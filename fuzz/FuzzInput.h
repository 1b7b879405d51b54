// What the fuzz drivers share. A driver takes the fuzzer's bytes and returns an empty text when
// the program met them as it should, or a description of what went wrong. The libFuzzer
// targets stop the run on a description; tests/FuzzRegressionTest.cpp feeds the kept
// reproducers to the same drivers and reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kdl::fuzz {

// The fuzzer's bytes: a few settings taken from the front, then the rest as a whole.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

  // The next byte, or 0 when none is left.
  unsigned Byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<unsigned char>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  // Up to n bytes.
  std::string_view Take(size_t n) {
    std::string_view part = bytes_.substr(0, n);
    bytes_.remove_prefix(part.size());
    return part;
  }
  std::string_view Rest() {
    std::string_view rest = bytes_;
    bytes_ = {};
    return rest;
  }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// Bytes shown in a report: printable ASCII as it is, everything else as \xNN.
inline std::string Shown(std::string_view bytes, size_t limit = 120) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

// For the libFuzzer entry points: a wrong outcome is a finding like a crash.
inline void StopOnFinding(const std::string& finding) {
  if (finding.empty()) return;
  std::fprintf(stderr, "FUZZ FINDING: %s\n", finding.c_str());
  std::abort();
}

}  // namespace kdl::fuzz
