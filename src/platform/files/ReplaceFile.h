// A whole file written so that a reader never sees half of it: the bytes go to a new file
// beside it, which is flushed to the disk and renamed over the named one in one step.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kdl {

struct ReplaceFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file written a piece at a time, taking the named file's place only at Commit: created, or
// replaced keeping its permissions (a new file gets 0666 less the umask). A symbolic link is
// followed: its target is replaced. A FIFO or a device (or a link to one), such as /dev/stdout
// or /dev/null, is not replaced but written straight, as a shell's redirection would. The new
// file (or the pipe or device) is opened when this is made and takes each piece as it comes.
// Dropped before Commit, or after a failure, the new file is removed and the named one stays as
// it was. Every failure throws ReplaceFailure, saying what the system said.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  void Abandon() noexcept;
  [[noreturn]] void FailAndDrop(int error);

  std::string named_;  // as given, for messages
  std::string path_;   // the file replaced (a link's target)
  std::string temp_;   // the new file beside it; empty when written straight
  int fd_ = -1;
};

}  // namespace kdl
