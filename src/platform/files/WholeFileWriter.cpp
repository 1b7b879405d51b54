/*
 * Builds a file's new contents under a temporary name and swaps it in at the end. The constructor
 * resolves the links, creates the temporary in the target's directory and copies owner and mode to
 * it; Write then appends bytes, and Commit must come last. The methods share fd_ and temporary_,
 * which tell Drop what is still to be closed or removed, so that the destructor cleans up after a
 * writer that never reached Commit.
 */
#include "platform/files/WholeFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/Disk.h"

namespace kdl {

namespace {

constexpr int MaxLinks = 40;  // as the kernel allows in one path

[[noreturn]] void FailOn(const std::string& what, const std::string& name, int error) {
  throw DiskFailure("cannot " + what + " " + name + ": " + std::strerror(error));
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DirectoryOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileBehindLinks(FileSystem& files, const std::string& name) {
  std::string current = name;
  // Forty links can be followed: the forty-first lookup must find something that is no link, or
  // the loop ends in ELOOP, which also stops links that lead in a circle.
  for (int n = 0; n <= MaxLinks; ++n) {
    std::string target;
    const int link = files.LinkTarget(current, target);
    if (link == -EINVAL || link == -ENOENT) return current;  // not a link, or nothing there
    if (link < 0) FailOn("open", name, -link);
    if (target.empty() || target[0] == '/' || current.find('/') == std::string::npos) {
      current = target;
    } else {
      // The link a/LINK with target ../X gives a/../X, which the next round looks up in turn.
      current = DirectoryOfPath(current) + "/" + target;
    }
  }
  FailOn("open", name, ELOOP);
}

WholeFileWriter::WholeFileWriter(FileSystem& files, const std::string& name,
                                 const std::string& like)
    : files_(files), name_(name) {
  target_ = FileBehindLinks(files, name);
  FileStatus model;
  const int known = files.Status(like.empty() ? target_ : like, model);
  // ENOENT is no failure: there is no model to copy from, and the new file keeps the mode it was
  // created with.
  if (known < 0 && known != -ENOENT) Fail(-known);
  // A name of its own beside the file, never a file that stands there already.
  static unsigned serial = 0;
  const std::string stem = DirectoryOfPath(target_) + "/." + BaseOf(target_) + ".";
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = stem + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    fd_ = files.Open(temporary_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    // fd_ holds -EEXIST here, so the loop goes on with the next serial number.
    if (fd_ == -EEXIST && attempt < 100) continue;
    if (fd_ < 0) {
      const int error = -fd_;
      temporary_.clear();
      Fail(error);
    }
  }
  if (known == 0) {
    // Owner before permissions, because a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    if (files.SetOwner(fd_, model.uid, model.gid) != 0) {
      (void)files.SetOwner(fd_, FileSystem::KeepId, model.gid);  // the group alone, if allowed
    }
    if (const int set = files.SetPermissions(fd_, model.mode & 07777u); set < 0) {
      // The destructor does not run for a constructor that throws, so the temporary is removed
      // here.
      Drop();
      Fail(-set);
    }
  }
}

WholeFileWriter::~WholeFileWriter() {
  Drop();
}

void WholeFileWriter::Drop() noexcept {
  if (fd_ >= 0) files_.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) (void)files_.Remove(temporary_);
  temporary_.clear();
}

void WholeFileWriter::Fail(int error) const {
  FailOn("write", name_, error);
}

void WholeFileWriter::Write(std::string_view bytes) {
  // After Commit or a failed write fd_ is -1, so a further call throws.
  if (fd_ < 0) Fail(EBADF);
  while (!bytes.empty()) {
    const long n = files_.WriteAt(fd_, bytes.data(), bytes.size(), written_);
    if (n <= 0) {
      // A write that takes nothing counts as a full disk; otherwise the loop would never end.
      const int error = n < 0 ? static_cast<int>(-n) : ENOSPC;
      Drop();
      Fail(error);
    }
    written_ += n;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void WholeFileWriter::Commit() {
  if (fd_ < 0) Fail(EBADF);
  int error = 0;
  // Synced before the rename, so that the name cannot lead to contents that a power cut left
  // incomplete.
  if (const int synced = files_.Sync(fd_); synced < 0) error = -synced;
  files_.Close(fd_);
  fd_ = -1;
  if (error == 0) {
    if (const int renamed = files_.Rename(temporary_, target_); renamed < 0) error = -renamed;
  }
  if (error != 0) {
    Drop();
    Fail(error);
  }
  temporary_.clear();  // it is the file now
  if (const int synced = files_.SyncDirectory(DirectoryOfPath(target_)); synced < 0) {
    FailOn("sync the directory of", name_, -synced);
  }
}

}  // namespace kdl
