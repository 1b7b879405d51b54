// A small file of the current directory written anew in one step, over the FileSystem: the
// bytes go to a temporary file of its own name beside the file that the name's links lead to
// (".NAME.XXXXXX"), which is synced and renamed over it, and the directory is synced. So the
// file holds its old or its whole new contents whatever stops the program, and a symbolic link
// stays a link. Used for MONTH and CURRFIL.BAK, whose contents are no title records.
//
// The new file takes the permissions, owner and group of a file named by the caller (as far as
// this process may set them; the group alone when the owner cannot be kept), or else those of
// the file it replaces; a file made afresh gets 0666 less the umask.
//
// Every failure throws DiskFailure naming the file ("cannot write MONTH: No space left on
// device"), and leaves the file as it was.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/FileSystem.h"

namespace kdl {

// The file that `name` leads to once every symbolic link on the way is followed (it need not
// exist); a relative link is taken from the link's own directory. Throws DiskFailure.
std::string FileBehindLinks(FileSystem& files, const std::string& name);

// The directory of a path: "." for a bare name.
std::string DirectoryOfPath(const std::string& path);

class WholeFileWriter {
 public:
  // `like`: the file whose permissions and owner the new one takes (empty: the file replaced).
  WholeFileWriter(FileSystem& files, const std::string& name, const std::string& like = {});
  ~WholeFileWriter();  // drops the temporary unless it was put in place
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  void Write(std::string_view bytes);
  // Syncs the new file, renames it over the old one and syncs the directory. A failure of the
  // directory's sync comes after the rename: the file is new, but the rename may not survive a
  // power cut, which the caller may need to know.
  void Commit();

 private:
  [[noreturn]] void Fail(int error) const;
  void Drop() noexcept;

  FileSystem& files_;
  std::string name_;       // as the caller named it, for messages
  std::string target_;     // the file replaced, links followed
  std::string temporary_;  // empty once in place or dropped
  int fd_ = -1;
  long long written_ = 0;
};

}  // namespace kdl
