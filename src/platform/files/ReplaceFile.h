// Where a file is replaced: the one way KDL writes a whole file so that nobody ever sees half of
// it, for the title files (through the Disk's Replace channels) and for `export-ical -o`.
//
// The new contents go to a temporary file beside the file replaced, which is flushed to the
// disk (fsync) and then renamed over it in one step, after which the directory is flushed too,
// so that the rename itself survives a power cut. Until the rename the old file is untouched;
// dropped before it, or after a failure, the temporary is removed and the old file stays as it
// was. So the file holds its old or its whole new contents, whatever stops the program.
//
// The rules of both kinds:
//   - A symbolic link stays a link: every link on the way is followed (a relative one from its
//     own directory), and the file it names is replaced, in that file's own directory (where the
//     temporary is made). A link to nothing makes the file it names.
//   - The new file keeps the old one's permissions and, as far as this process may set them,
//     its owner and group (the group alone when the owner cannot be kept); a new file gets 0666
//     less the umask.
//   - A file that this user may not write is not replaced (as the shell's `>` refuses it): the
//     failure says what the system says, "Permission denied".
//   - A file with other names (hard links) is replaced like any other: the other names keep the
//     old contents (OtherNames says how many there were, for a warning).
// What differs:
//   - TitleFile: the temporary is NAME.new, a fixed name that the README names; one left over
//     from a run that was cut short is removed first. A file that is not a regular file (a
//     FIFO, a device, a socket), itself or at the end of its links, is never replaced: "it is
//     not a regular file".
//   - OutputFile: the temporary has a new name of its own beside the file (.NAME.XXXXXX), since
//     a fixed one could clobber a file of the user's. A path that is, or leads to, a pipe, a
//     terminal, a device or a descriptor of this process (/dev/stdout, /dev/fd/N,
//     /proc/self/fd/N) is not replaced but written straight, as the shell's `>` would write it;
//     a descriptor is written through itself, so `-o /dev/stdout >> log` appends to log.
// Every temporary is on the list of live temporaries (LiveTemporaries.h) from the moment it is
// made until it is renamed or removed, so an ending signal or the exit removes it.
//
// Several replacements may be committed together, as one: write each, Sync each, and then
// PutInPlace each in order (each rename followed by its directory's flush). A failure before the
// first rename leaves every file as it was.
//
// Every failure throws ReplaceFailure, whose text names the file as the caller gave it and says
// what the system said: "cannot write tv.ics: Permission denied".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files/FileSystem.h"
#include "platform/files/LiveTemporaries.h"

namespace kdl {

struct ReplaceFailure : std::runtime_error {
  ReplaceFailure(const std::string& text, int errorNumber)
      : std::runtime_error(text), error(errorNumber) {}
  int error;  // the errno value behind it (0 when it is not the system's)
};

enum class Replacing {
  TitleFile,   // NAME.new; only a regular file is replaced
  OutputFile,  // a temporary of its own name; pipes, devices and descriptors written straight
};

// Why a title file that is not a regular file is not replaced (nor appended to).
inline constexpr const char* NotARegularFile = "it is not a regular file";

// The temporary file of a title file's replacement: NAME.new.
std::string ReplacementName(std::string_view name);

// What the subcommands say on standard error after replacing a file that had other names:
// "LIBFIL had another name (a hard link), which keeps the old contents".
std::string OtherNamesWarning(std::string_view name, unsigned long others);

class FileReplacement {
 public:
  // Makes the temporary file (or opens the pipe or device written straight). `path` is as the
  // user named it, and is used in messages.
  FileReplacement(FileSystem& files, std::string_view path, Replacing kind);
  ~FileReplacement();  // drops the temporary unless it was put in place
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The descriptor that takes the new contents: the temporary file's, or the one written
  // straight. A caller that keeps its own positions writes with WriteAt on it.
  int Descriptor() const { return fd_; }
  // True when the path is written straight (a pipe, a device, a descriptor): nothing is synced
  // or renamed, and nothing can be taken back.
  bool Straight() const { return straight_; }
  // The file replaced, its links followed, and the temporary beside it.
  const std::string& Target() const { return target_; }
  const std::string& Temporary() const { return temporary_; }
  // How many other names (hard links) the file replaced had.
  unsigned long OtherNames() const { return otherNames_; }

  // Writes the bytes after those written so far by Write.
  void Write(std::string_view bytes);
  // The new contents reach the disk; nothing is in place yet. Bytes written after it need
  // another Sync.
  void Sync();
  // Renames the temporary over the file (after a Sync, which it makes when none was made), then
  // flushes the directory; or, written straight, closes the descriptor. On failure nothing has
  // changed and it may be tried again.
  void PutInPlace();
  // Sync and PutInPlace.
  void Commit();
  // Closes and removes the temporary (when not yet in place). Cannot fail.
  void Abandon() noexcept;

 private:
  [[noreturn]] void Fail(const char* what, int error) const;
  int DescriptorNamed(const std::string& path);
  std::string FollowLinks(bool descriptors, int& descriptor);
  bool OpenStraight();
  int Create(const std::string& name, unsigned mode);
  void MakeTemporary(Replacing kind, const FileStatus* existing);

  FileSystem& files_;
  std::string named_;      // as the caller named it
  std::string target_;     // the file replaced
  std::string temporary_;  // empty when written straight, or once in place or dropped
  int fd_ = -1;
  long long written_ = 0;  // by Write
  bool straight_ = false;
  bool synced_ = false;
  unsigned long otherNames_ = 0;
  LiveTemporary live_;
};

}  // namespace kdl
