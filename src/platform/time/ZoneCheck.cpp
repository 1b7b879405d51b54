#include "platform/time/ZoneCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace kdl {
namespace {

// Zone files are a few kilobytes; a larger file is no zone file.
constexpr size_t MaxZoneFile = 1 << 20;

// The bytes of a regular file, when it is one and small enough. Opened without blocking, so
// that a FIFO given as a zone cannot hold the run.
std::optional<std::string> SmallRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<unsigned long long>(st.st_size) <= MaxZoneFile) {
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    bytes = std::move(text);
  }
  ::close(fd);
  return bytes;
}

uint64_t Unsigned(const std::string& b, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

long long Signed(const std::string& b, size_t at, size_t width) {
  const uint64_t v = Unsigned(b, at, width);
  if (width == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
  return static_cast<long long>(v);
}

// The leap second table of a zone file (tzfile(5)): from the 64-bit part of a file of version 2
// or later, else from the 32-bit part. nullopt when the file is no zone file or is cut short.
std::optional<std::vector<LeapSecond>> LeapTable(const std::string& b) {
  constexpr size_t Header = 44;
  auto counts = [&](size_t at, uint64_t(&c)[6]) {
    for (size_t i = 0; i < 6; ++i) c[i] = Unsigned(b, at + 20 + 4 * i, 4);
  };
  if (b.size() < Header || b.compare(0, 4, "TZif") != 0) return std::nullopt;
  uint64_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  counts(0, c);
  size_t timeWidth = 4;
  uint64_t data = Header;
  if (b[4] >= '2') {
    const uint64_t second = Header + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
    if (second + Header > b.size() || b.compare(second, 4, "TZif") != 0) return std::nullopt;
    counts(second, c);
    timeWidth = 8;
    data = second + Header;
  }
  const uint64_t leaps = data + c[3] * (timeWidth + 1) + c[4] * 6 + c[5];
  const uint64_t row = timeWidth + 4;
  if (leaps + c[2] * row > b.size()) return std::nullopt;
  std::vector<LeapSecond> table;
  for (uint64_t i = 0; i < c[2]; ++i) {
    const size_t at = static_cast<size_t>(leaps + i * row);
    table.push_back({Signed(b, at, timeWidth), Signed(b, at + timeWidth, 4)});
  }
  return table;
}

// The leap second table of a zone file; nullopt when the path names no zone file.
std::optional<std::vector<LeapSecond>> LeapTableOf(const std::string& path) {
  const std::optional<std::string> bytes = SmallRegularFile(path);
  if (!bytes) return std::nullopt;
  return LeapTable(*bytes);
}

// The twin of a zone file that counts leap seconds: the file where its own (its links
// followed) stands with its last "right" folder left out, when that is a zone file without
// leap seconds; empty otherwise.
std::string TwinOf(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string full = real;
  std::free(real);
  const size_t at = full.rfind("/right/");
  if (at == std::string::npos) return {};
  const std::string twin = full.substr(0, at) + full.substr(at + 6);
  const std::optional<std::vector<LeapSecond>> leaps = LeapTableOf(twin);
  return leaps && leaps->empty() ? twin : std::string();
}

std::optional<ZoneFacts> ZoneFileFacts(const std::string& path) {
  std::optional<std::vector<LeapSecond>> leaps = LeapTableOf(path);
  if (!leaps) return std::nullopt;
  ZoneFacts facts;
  if (!leaps->empty()) facts.twin = TwinOf(path);
  if (facts.twin.empty()) facts.leapSeconds = std::move(*leaps);
  return facts;
}

bool HasParentPart(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// The POSIX rule grammar (tzset(3)), read from the front of `t` at `i`.
class RuleReader {
 public:
  explicit RuleReader(const std::string& text) : t_(text) {}

  bool Rule() {
    if (!Name() || !Offset(24)) return false;
    if (AtEnd()) return true;
    if (!Name()) return false;
    if (!AtEnd() && t_[i_] != ',' && !Offset(24)) return false;
    if (AtEnd()) return true;  // the C library's default dates of the change
    if (!Take(',') || !Date() || !Take(',') || !Date()) return false;
    return AtEnd();
  }

 private:
  bool AtEnd() const { return i_ == t_.size(); }
  bool Take(char c) {
    if (AtEnd() || t_[i_] != c) return false;
    ++i_;
    return true;
  }
  bool Digit() const { return !AtEnd() && std::isdigit(static_cast<unsigned char>(t_[i_])); }
  // Up to `digits` digits, at least one, no more than `most`.
  bool Number(size_t digits, long most, long& value) {
    if (!Digit()) return false;
    value = 0;
    for (size_t n = 0; n < digits && Digit(); ++n) value = value * 10 + (t_[i_++] - '0');
    return value <= most;
  }
  // Three or more letters, or <...> of letters, digits, '+' and '-' (three or more).
  bool Name() {
    const size_t start = i_;
    if (Take('<')) {
      while (!AtEnd() &&
             (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '+' || t_[i_] == '-')) {
        ++i_;
      }
      return i_ - start - 1 >= 3 && Take('>');
    }
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(t_[i_]))) ++i_;
    return i_ - start >= 3;
  }
  // [+-]hh[:mm[:ss]]
  bool Offset(long hours) {
    if (!AtEnd() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
    long v;
    if (!Number(3, hours, v)) return false;
    for (int part = 0; part < 2 && Take(':'); ++part) {
      if (!Number(2, 59, v)) return false;
    }
    return true;
  }
  // Jn, n or Mm.w.d, then /time.
  bool Date() {
    long v;
    if (Take('J')) {
      if (!Number(3, 365, v) || v < 1) return false;
    } else if (Take('M')) {
      if (!Number(2, 12, v) || v < 1 || !Take('.') || !Number(1, 5, v) || v < 1 || !Take('.') ||
          !Number(1, 6, v)) {
        return false;
      }
    } else if (!Number(3, 365, v)) {
      return false;
    }
    return !Take('/') || Offset(167);
  }

  const std::string& t_;
  size_t i_ = 0;
};

}  // namespace

bool IsPosixZoneRule(const std::string& text) {
  return RuleReader(text).Rule();
}

std::optional<ZoneFacts> CheckZone(const std::string& tz, const std::string& zoneDirectory) {
  std::string name = tz;
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  if (name.empty()) return ZoneFacts{};  // UTC
  if (name[0] == '/') return ZoneFileFacts(name);
  if (!HasParentPart(name)) {
    if (std::optional<ZoneFacts> file = ZoneFileFacts(zoneDirectory + "/" + name)) return file;
  }
  // The C library reads a value that names no zone file as a rule.
  if (IsPosixZoneRule(name)) return ZoneFacts{};
  return std::nullopt;
}

ZoneFacts SystemZoneFacts() {
  return ZoneFileFacts("/etc/localtime").value_or(ZoneFacts{});
}

long long WithLeapSeconds(const std::vector<LeapSecond>& table, long long posixSeconds) {
  long long total = 0;
  for (const LeapSecond& row : table) {
    // The row's instant, less the leap seconds before it, is where it starts on the POSIX scale.
    if (posixSeconds < row.at - total) break;
    total = row.total;
  }
  return posixSeconds + total;
}

}  // namespace kdl
