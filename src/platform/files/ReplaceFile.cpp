#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kdl {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw ReplaceFailure("cannot " + what + " " + path + ": " + std::strerror(error));
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

unsigned NewFileMode(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777u;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

// The file a path names: a symbolic link's target, so that the link stays a link.
std::string FileBehind(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char* target = ::realpath(path.c_str(), nullptr);
  if (target == nullptr) return path;  // a dangling link is replaced by the file
  std::string resolved = target;
  std::free(target);
  return resolved;
}

int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // a write that takes nothing would never end
    done += static_cast<size_t>(n);
  }
  return 0;
}

// A pipe or a device cannot be replaced (a reader holds it open; /dev/null must stay what it
// is): it gets the bytes straight. -1 when the path is no such thing, or has become a plain file
// between the look and the open.
int OpenStraight(const std::string& named) {
  struct stat st {};
  if (::stat(named.c_str(), &st) != 0) return -1;
  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) return -1;
  const int fd = ::open(named.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail("write", named, errno);
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& named) : named_(named) {
  fd_ = OpenStraight(named);
  if (fd_ >= 0) return;
  path_ = FileBehind(named);
  const size_t slash = path_.rfind('/');
  const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  const std::string name = DirectoryOf(path_) + "/." + base + ".XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("write", named, errno);
  temp_ = pattern.data();
}

FileReplacement::~FileReplacement() {
  Abandon();
}

void FileReplacement::Abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void FileReplacement::FailAndDrop(int error) {
  Abandon();
  Fail("write", named_, error);
}

void FileReplacement::Write(std::string_view bytes) {
  if (fd_ < 0) Fail("write", named_, EBADF);
  if (const int error = WriteAll(fd_, bytes); error != 0) FailAndDrop(error);
}

void FileReplacement::Commit() {
  if (fd_ < 0) Fail("write", named_, EBADF);
  if (temp_.empty()) {  // written straight
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Fail("write", named_, errno);
    return;
  }
  int error = 0;
  if (::fchmod(fd_, static_cast<mode_t>(NewFileMode(path_))) != 0) error = errno;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) FailAndDrop(error);
  temp_.clear();  // it is the file now
  const int dir = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);  // the new name is in place either way
    ::close(dir);
  }
}

}  // namespace kdl
