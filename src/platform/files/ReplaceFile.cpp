#include "platform/files/ReplaceFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace kdl {

namespace {

constexpr int MaxLinks = 40;            // as the kernel follows in one path
constexpr unsigned NewFileMode = 0666;  // less the umask
constexpr int NameTries = 100;          // new names tried before giving up
constexpr size_t NameMax = 255;         // the longest name in a directory (NAME_MAX)

std::string DirectoryOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string_view BaseOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Six letters or digits, new each time.
std::string RandomSuffix() {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  unsigned long long bits = (static_cast<unsigned long long>(source()) << 32) ^ source();
  std::string suffix;
  for (int n = 0; n < 6; ++n) {
    suffix += Letters[bits % (sizeof Letters - 1)];
    bits /= sizeof Letters - 1;
  }
  return suffix;
}

}  // namespace

std::string ReplacementName(std::string_view name) {
  return std::string(name) + ".new";
}

std::string OtherNamesWarning(std::string_view name, unsigned long others) {
  if (others == 1) {
    return std::string(name) + " had another name (a hard link), which keeps the old contents";
  }
  return std::string(name) + " had " + std::to_string(others) +
         " other names (hard links), which keep the old contents";
}

void FileReplacement::Fail(const char* what, int error) const {
  throw ReplaceFailure(std::string("cannot ") + what + " " + named_ + ": " + std::strerror(error),
                       error);
}

// The descriptor of this process that `path` stands for, as /dev/fd/N and /proc/self/fd/N do
// (the links of /dev/stdout and /dev/stderr lead there), whether it is open or not; or -1.
int FileReplacement::DescriptorNamed(const std::string& path) {
  const std::string_view number = BaseOf(path);
  if (number.empty() || number.size() > 9 ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return -1;
  }
  std::string directory, own;
  if (files_.RealPath(DirectoryOf(path), directory) != 0) return -1;
  for (const char* fds : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    if (files_.RealPath(fds, own) == 0 && own == directory) return std::stoi(std::string(number));
  }
  return -1;
}

// Follows the symbolic links of the path to the file they name (which need not exist); a
// relative link is taken from the link's own directory. Stops at a descriptor of the process
// when `descriptors` (its number in `descriptor`).
std::string FileReplacement::FollowLinks(bool descriptors, int& descriptor) {
  std::string current = named_;
  descriptor = -1;
  for (int n = 0; n <= MaxLinks; ++n) {
    if (descriptors && (descriptor = DescriptorNamed(current)) >= 0) return current;
    std::string target;
    const int link = files_.LinkTarget(current, target);
    if (link == -EINVAL || link == -ENOENT) return current;  // not a link, or nothing there
    if (link < 0) Fail("write", -link);
    if (target.empty() || target[0] == '/' || current.find('/') == std::string::npos) {
      current = target;
    } else {
      current = DirectoryOf(current) + "/" + target;
    }
  }
  Fail("write", ELOOP);
}

FileReplacement::FileReplacement(FileSystem& files, std::string_view path, Replacing kind)
    : files_(files), named_(path) {
  int descriptor = -1;
  target_ = FollowLinks(kind == Replacing::OutputFile, descriptor);
  if (descriptor >= 0) {
    const int fd = files_.Duplicate(descriptor);
    if (fd < 0) Fail("write", -fd);
    fd_ = fd;
    straight_ = true;
    return;
  }
  FileStatus existing;
  for (int look = 0;; ++look) {
    const int found = files_.Status(target_, existing);
    if (found == -ENOENT) {
      MakeTemporary(kind, nullptr);
      return;
    }
    if (found < 0) Fail("write", -found);
    if (existing.kind == FileKind::Directory) Fail("write", EISDIR);
    if (existing.kind == FileKind::Regular) break;
    if (kind == Replacing::TitleFile) {
      throw ReplaceFailure("cannot write " + named_ + ": " + NotARegularFile, 0);
    }
    // A pipe, a terminal or a device is written as it is; one that has become a plain file
    // between the look and the open is looked at again.
    if (OpenStraight()) return;
    if (look == 2) Fail("write", EAGAIN);
  }
  // The shell's `>` refuses a file that the user may not write; so does a replacement, which
  // could otherwise rename over it in a directory that the user may write.
  if (const int writable = files_.CheckWritable(target_); writable < 0) Fail("write", -writable);
  otherNames_ = existing.links > 1 ? existing.links - 1 : 0;
  MakeTemporary(kind, &existing);
}

FileReplacement::~FileReplacement() {
  Abandon();
}

// Opens the pipe or device that the target is, to write it straight: false when it has become
// a regular file or a directory meanwhile.
bool FileReplacement::OpenStraight() {
  const int fd = files_.Open(target_, O_WRONLY | O_NOCTTY, 0);
  if (fd < 0) Fail("write", -fd);
  FileStatus opened;
  if (files_.StatusOf(fd, opened) == 0 && opened.kind != FileKind::Regular &&
      opened.kind != FileKind::Directory) {
    fd_ = fd;
    straight_ = true;
    return true;
  }
  (void)files_.Close(fd);
  return false;
}

// Makes a file of that name afresh, with the ending signals held off until it is on the list of
// live temporaries: its descriptor, or -errno (-EEXIST when the name is taken).
int FileReplacement::Create(const std::string& name, unsigned mode) {
  if (!live_.Claim(name)) return name.size() >= 4096 ? -ENAMETOOLONG : -EMFILE;
  EndingSignalsHeld held;
  const int fd = files_.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (fd >= 0) {
    live_.Arm();
  } else {
    live_.Release();
  }
  return fd;
}

void FileReplacement::MakeTemporary(Replacing kind, const FileStatus* existing) {
  const unsigned mode = existing != nullptr ? existing->mode & 0777u : NewFileMode;
  std::string name;
  int fd = -1;
  if (kind == Replacing::TitleFile) {
    name = ReplacementName(target_);
    (void)files_.Remove(name);  // left over from a run that was cut short
    fd = Create(name, mode);
  } else {
    // Beside the file: its directory part, then a dot, its name, a dot and six letters; the
    // name cut short where the whole would be longer than a name may be.
    const std::string directory = target_.substr(0, target_.size() - BaseOf(target_).size());
    const std::string_view base = BaseOf(target_).substr(0, NameMax - 8);
    for (int attempt = 0; attempt < NameTries; ++attempt) {
      name = directory + "." + std::string(base) + "." + RandomSuffix();
      fd = Create(name, mode);
      if (fd != -EEXIST) break;
    }
  }
  if (fd < 0) Fail("write", -fd);
  fd_ = fd;
  temporary_ = name;
  if (existing != nullptr) {
    if (files_.SetOwner(fd_, existing->uid, existing->gid) != 0) {
      (void)files_.SetOwner(fd_, FileSystem::KeepId, existing->gid);  // the group alone
    }
    (void)files_.SetPermissions(fd_, mode);  // as it was, whatever the umask
  }
}

void FileReplacement::Write(std::string_view bytes) {
  if (fd_ < 0) Fail("write", EBADF);
  size_t done = 0;
  while (done < bytes.size()) {
    const long n = straight_
                       ? files_.Write(fd_, bytes.data() + done, bytes.size() - done)
                       : files_.WriteAt(fd_, bytes.data() + done, bytes.size() - done, written_);
    if (n < 0) Fail("write", static_cast<int>(-n));
    if (n == 0) Fail("write", EIO);  // a write that takes nothing would never end
    done += static_cast<size_t>(n);
    written_ += n;
  }
  synced_ = false;
}

void FileReplacement::Sync() {
  if (fd_ < 0) Fail("write", EBADF);
  if (straight_) return;
  if (const int synced = files_.Sync(fd_); synced < 0) Fail("write", -synced);
  synced_ = true;
}

void FileReplacement::PutInPlace() {
  if (fd_ < 0) Fail("write", EBADF);
  if (straight_) {
    const int closed = files_.Close(fd_);
    fd_ = -1;
    if (closed < 0) Fail("write", -closed);
    return;
  }
  if (!synced_) Sync();
  int renamed;
  {
    // Off the list in the same step, so that no signal removes what has the file's name now.
    EndingSignalsHeld held;
    renamed = files_.Rename(temporary_, target_);
    if (renamed == 0) live_.Release();
  }
  if (renamed < 0) Fail("replace", -renamed);
  temporary_.clear();
  (void)files_.Close(fd_);  // its data is on the disk
  fd_ = -1;
  // The new name is in place either way; this makes it survive a power cut.
  (void)files_.SyncDirectory(DirectoryOf(target_));
}

void FileReplacement::Commit() {
  Sync();
  PutInPlace();
}

void FileReplacement::Abandon() noexcept {
  if (fd_ >= 0) (void)files_.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) (void)files_.Remove(temporary_);
  temporary_.clear();
  live_.Release();
}

}  // namespace kdl
