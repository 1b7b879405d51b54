/*
 * Puts scripted failures and signals in front of real file calls. The overrides reduce a path or
 * descriptor to a bare name, pass it to Check, and go on to the ForwardingFileSystem method only
 * when Check returns 0; otherwise the error comes back negated. Close alone makes the real call in
 * both cases. Check numbers calls by kind and name, and Fail and Signal arm faults as future
 * numbers in that same count. Size limits and bad spots are kept apart from these and act on
 * positional writes and reads once Check has let them pass.
 */
#include "harness/FaultyFiles.h"

#include <csignal>

namespace kdl::test {

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A trailing '*' compares only what stands before it: ".tv.*" takes ".tv.1" but not ".tv", and "*"
// alone takes every name, the empty one included.
bool Matches(const std::string& pattern, const std::string& name) {
  if (!pattern.empty() && pattern.back() == '*') {
    return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  }
  return pattern == name;
}

}  // namespace

const char* CallName(FileCall call) {
  switch (call) {
    case FileCall::Open:
      return "Open";
    case FileCall::Read:
      return "Read";
    case FileCall::Write:
      return "Write";
    case FileCall::Sync:
      return "Sync";
    case FileCall::Rename:
      return "Rename";
    case FileCall::Status:
      return "Status";
    case FileCall::Access:
      return "Access";
    case FileCall::Owner:
      return "Owner";
    case FileCall::Mode:
      return "Mode";
    case FileCall::Link:
      return "Link";
    case FileCall::SyncDirectory:
      return "SyncDirectory";
    case FileCall::Close:
      return "Close";
    case FileCall::Remove:
      return "Remove";
  }
  return "?";
}

// Turns nth into an absolute call number: with 3 matching calls already made, nth = 2 is stored as
// 5. The error must be a positive errno value, because Check returns 0 for "go ahead" and the
// overrides negate the rest.
void FaultyFiles::Fail(FileCall call, const std::string& name, int nth, bool untilReleased,
                       int error) {
  faults_.push_back({call, name, Calls(call, name) + nth, untilReleased, error});
}

void FaultyFiles::Signal(FileCall call, const std::string& name, int signo, int nth) {
  faults_.push_back({call, name, Calls(call, name) + nth, false, 0, signo});
}

void FaultyFiles::LimitSize(const std::string& name, long long limit) {
  sizeLimits_[name] = limit;
}

void FaultyFiles::FailReadAt(const std::string& name, long long offset) {
  badSpots_[name] = offset;
}

// Call counts, failures and the log are kept, so numbering runs on across a release. The names of
// open descriptors stay too, since those files are still in use.
void FaultyFiles::Release() {
  faults_.clear();
  sizeLimits_.clear();
  badSpots_.clear();
}

// A pattern adds up the counts of all names it covers, so an nth given for ".tv.*" counts across
// those files together, not in each one.
int FaultyFiles::Calls(FileCall call, const std::string& name) const {
  int total = 0;
  for (const auto& [key, count] : calls_) {
    if (key.first == call && Matches(name, key.second)) total += count;
  }
  return total;
}

int FaultyFiles::Check(FileCall call, const std::string& name) {
  // Counted before the faults are looked at, so the number compared below includes the call now
  // being made.
  ++calls_[{call, name}];
  if (logging) log.push_back(std::string(CallName(call)) + " " + name);
  for (Fault& fault : faults_) {
    if (fault.call != call || !Matches(fault.name, name) || fault.spent) continue;
    const int number = Calls(call, fault.name);
    // A one-shot fault needs the exact number. If two are armed for the same call, the first one
    // that returns an error hides the other for good, as the count has then moved on.
    if (number == fault.at || (fault.untilReleased && number > fault.at)) {
      if (!fault.untilReleased) fault.spent = true;
      if (fault.signo != 0) {
        std::raise(fault.signo);
        // When the process survives the signal, a later fault in the list may still fail this same
        // call.
        continue;
      }
      ++failures;
      return fault.error;
    }
  }
  return 0;
}

// A descriptor that was not opened through Open has no entry; its calls are counted under the
// empty name.
std::string FaultyFiles::NameOf(int fd) const {
  auto it = names_.find(fd);
  return it == names_.end() ? std::string() : it->second;
}

int FaultyFiles::Open(const std::string& path, int flags, unsigned mode) {
  const std::string name = BaseName(path);
  if (int error = Check(FileCall::Open, name)) return -error;
  // The qualified name bypasses virtual dispatch; a plain Open would call this override again
  // without end.
  int fd = ForwardingFileSystem::Open(path, flags, mode);
  if (fd >= 0) names_[fd] = name;
  return fd;
}

long FaultyFiles::ReadAt(int fd, char* buffer, size_t size, long long offset) {
  const std::string name = NameOf(fd);
  if (int error = Check(FileCall::Read, name)) return -error;
  auto bad = badSpots_.find(name);
  // With a bad spot at 100, 20 bytes asked at 90 are cut to 10, and a read starting at 100 or
  // beyond gets EIO.
  if (bad != badSpots_.end() && offset + static_cast<long long>(size) > bad->second) {
    if (offset >= bad->second) {
      ++failures;
      return -EIO;
    }
    size = static_cast<size_t>(bad->second - offset);
  }
  return ForwardingFileSystem::ReadAt(fd, buffer, size, offset);
}

long FaultyFiles::Read(int fd, char* buffer, size_t size) {
  if (int error = Check(FileCall::Read, NameOf(fd))) return -error;
  return ForwardingFileSystem::Read(fd, buffer, size);
}

long FaultyFiles::Limited(int fd, const char* buffer, size_t size, long long offset, bool at) {
  const std::string name = NameOf(fd);
  if (int error = Check(FileCall::Write, name)) return -error;
  auto limit = sizeLimits_.find(name);
  // Only positional writes are measured, as a plain Write passes no offset. With a limit of 100,
  // 20 bytes at 90 become 10, and the next write at 100 fails.
  if (at && limit != sizeLimits_.end() && offset + static_cast<long long>(size) > limit->second) {
    if (offset >= limit->second) {
      ++failures;
      return -ENOSPC;
    }
    size = static_cast<size_t>(limit->second - offset);
  }
  return at ? ForwardingFileSystem::WriteAt(fd, buffer, size, offset)
            : ForwardingFileSystem::Write(fd, buffer, size);
}

long FaultyFiles::WriteAt(int fd, const char* buffer, size_t size, long long offset) {
  return Limited(fd, buffer, size, offset, true);
}

long FaultyFiles::Write(int fd, const char* buffer, size_t size) {
  return Limited(fd, buffer, size, 0, false);
}

int FaultyFiles::Sync(int fd) {
  if (int error = Check(FileCall::Sync, NameOf(fd))) return -error;
  return ForwardingFileSystem::Sync(fd);
}

int FaultyFiles::Close(int fd) {
  // The name is taken before it is erased. Erasing it matters because the system reuses descriptor
  // numbers, and an injected error still reports ahead of the real result.
  const int error = Check(FileCall::Close, NameOf(fd));
  names_.erase(fd);
  const int closed = ForwardingFileSystem::Close(fd);  // the descriptor is gone either way
  return error != 0 ? -error : closed;
}

// A descriptor opened under the old name keeps that name for later faults and counts.
int FaultyFiles::Rename(const std::string& from, const std::string& to) {
  if (int error = Check(FileCall::Rename, BaseName(to))) return -error;
  return ForwardingFileSystem::Rename(from, to);
}

int FaultyFiles::Remove(const std::string& path) {
  if (int error = Check(FileCall::Remove, BaseName(path))) return -error;
  return ForwardingFileSystem::Remove(path);
}

int FaultyFiles::Status(const std::string& path, FileStatus& status) {
  if (int error = Check(FileCall::Status, BaseName(path))) return -error;
  return ForwardingFileSystem::Status(path, status);
}

int FaultyFiles::StatusOf(int fd, FileStatus& status) {
  if (int error = Check(FileCall::Status, NameOf(fd))) return -error;
  return ForwardingFileSystem::StatusOf(fd, status);
}

int FaultyFiles::SetPermissions(int fd, unsigned mode) {
  if (int error = Check(FileCall::Mode, NameOf(fd))) return -error;
  return ForwardingFileSystem::SetPermissions(fd, mode);
}

int FaultyFiles::SetOwner(int fd, unsigned uid, unsigned gid) {
  if (int error = Check(FileCall::Owner, NameOf(fd))) return -error;
  return ForwardingFileSystem::SetOwner(fd, uid, gid);
}

int FaultyFiles::LinkTarget(const std::string& path, std::string& target) {
  if (int error = Check(FileCall::Link, BaseName(path))) return -error;
  return ForwardingFileSystem::LinkTarget(path, target);
}

int FaultyFiles::CheckWritable(const std::string& path) {
  if (int error = Check(FileCall::Access, BaseName(path))) return -error;
  return ForwardingFileSystem::CheckWritable(path);
}

int FaultyFiles::SyncDirectory(const std::string& dir) {
  if (int error = Check(FileCall::SyncDirectory, BaseName(dir))) return -error;
  return ForwardingFileSystem::SyncDirectory(dir);
}

}  // namespace kdl::test
