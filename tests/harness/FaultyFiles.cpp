/*
 * Each call that can be made to fail goes through Check, which counts it and may answer with a
 * planned error before the real file system is touched. Errors are returned as negated errno
 * values. Reads, writes and syncs carry only a descriptor, so Open notes the file's name for them
 * and Close forgets it. Size limits and bad spots are looked at after Check and depend on the
 * offset, not on the call count.
 */
#include "harness/FaultyFiles.h"

namespace kdl::test {

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void FaultyFiles::Fail(FileCall call, const std::string& name, int nth, bool untilReleased,
                       int error) {
  // The stored number is absolute: after three reads, nth = 1 stores 4, the count Check will have
  // reached at the next read.
  faults_.push_back({call, name, Calls(call, name) + nth, untilReleased, error});
}

void FaultyFiles::LimitSize(const std::string& name, long long limit) {
  sizeLimits_[name] = limit;
}

void FaultyFiles::FailReadAt(const std::string& name, long long offset) {
  badSpots_[name] = offset;
}

// The call counts stay, so a fault armed later still counts from the calls already made.
void FaultyFiles::Release() {
  faults_.clear();
  sizeLimits_.clear();
  badSpots_.clear();
}

int FaultyFiles::Calls(FileCall call, const std::string& name) const {
  auto it = calls_.find({call, name});
  return it == calls_.end() ? 0 : it->second;
}

int FaultyFiles::Check(FileCall call, const std::string& name) {
  // Counted before the faults are searched, so a failing call has a number too.
  int number = ++calls_[{call, name}];
  for (Fault& fault : faults_) {
    if (fault.call != call || fault.name != name || fault.spent) continue;
    if (number == fault.at || (fault.untilReleased && number > fault.at)) {
      if (!fault.untilReleased) fault.spent = true;
      ++failures;
      return fault.error;
    }
  }
  return 0;
}

std::string FaultyFiles::NameOf(int fd) const {
  auto it = names_.find(fd);
  return it == names_.end() ? std::string() : it->second;
}

int FaultyFiles::Open(const std::string& path, int flags, unsigned mode) {
  const std::string name = BaseName(path);
  if (int error = Check(FileCall::Open, name)) return -error;
  int fd = real_.Open(path, flags, mode);
  if (fd >= 0) names_[fd] = name;
  return fd;
}

long FaultyFiles::ReadAt(int fd, char* buffer, size_t size, long long offset) {
  const std::string name = NameOf(fd);
  if (int error = Check(FileCall::Read, name)) return -error;
  auto bad = badSpots_.find(name);
  // With a bad spot at 100, a read of 50 bytes at 80 is cut to 20, and the next one at 100 fails.
  if (bad != badSpots_.end() && offset + static_cast<long long>(size) > bad->second) {
    if (offset >= bad->second) {
      ++failures;
      return -EIO;
    }
    size = static_cast<size_t>(bad->second - offset);
  }
  return real_.ReadAt(fd, buffer, size, offset);
}

long FaultyFiles::WriteAt(int fd, const char* buffer, size_t size, long long offset) {
  const std::string name = NameOf(fd);
  if (int error = Check(FileCall::Write, name)) return -error;
  auto limit = sizeLimits_.find(name);
  // With a limit of 10, 8 bytes at offset 6 are cut to 4. Writes that end within the limit pass
  // whole.
  if (limit != sizeLimits_.end() && offset + static_cast<long long>(size) > limit->second) {
    if (offset >= limit->second) {
      ++failures;
      return -ENOSPC;
    }
    size = static_cast<size_t>(limit->second - offset);
  }
  return real_.WriteAt(fd, buffer, size, offset);
}

int FaultyFiles::Sync(int fd) {
  if (int error = Check(FileCall::Sync, NameOf(fd))) return -error;
  return real_.Sync(fd);
}

void FaultyFiles::Close(int fd) {
  // The system may give the same number to the next file opened, so the old name must go.
  names_.erase(fd);
  real_.Close(fd);
}

int FaultyFiles::Rename(const std::string& from, const std::string& to) {
  if (int error = Check(FileCall::Rename, BaseName(to))) return -error;
  return real_.Rename(from, to);
}

}  // namespace kdl::test
