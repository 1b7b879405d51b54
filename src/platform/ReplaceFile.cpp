#include "platform/ReplaceFile.h"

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
// is): it gets the bytes straight. False when the path is no such thing, or has become a
// plain file between the look and the open.
bool WroteStraight(const std::string& named, std::string_view bytes) {
  struct stat st {};
  if (::stat(named.c_str(), &st) != 0) return false;
  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) return false;
  const int fd = ::open(named.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail("write", named, errno);
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) Fail("write", named, error);
  return true;
}

}  // namespace

void ReplaceFileContents(const std::string& named, std::string_view bytes) {
  if (WroteStraight(named, bytes)) return;
  const std::string path = FileBehind(named);
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string name = DirectoryOf(path) + "/." + base + ".XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) Fail("write", named, errno);
  name = pattern.data();

  int error = WriteAll(fd, bytes);
  if (error == 0 && ::fchmod(fd, static_cast<mode_t>(NewFileMode(path))) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(name.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    Fail("write", named, error);
  }
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);  // the new name is in place either way
    ::close(dir);
  }
}

}  // namespace kdl
