// A file read from start to end by a subcommand: a path, or "-" for standard input; a file
// compressed with gzip is read as its content, whatever its name. A file named *.gz that holds
// no gzip data is refused ("not a gzip file"), and damaged gzip data names the byte where it
// went wrong. Files compressed otherwise (xz, bzip2, zstd) are known by their first bytes and
// not read (see UnreadCompression).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kdl {

// A file that cannot be opened or read; what() says what the system said, with the file's name.
struct InputFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws InputFailure
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to `size` bytes of the content; 0 at its end. Throws InputFailure.
  size_t Read(char* buffer, size_t size);
  // The bytes taken from the file so far (compressed bytes for a compressed file; from a pipe,
  // the bytes of content), and the file's size (0 when it is not known, as for a pipe): for a
  // progress line.
  long long Consumed() const;
  long long Size() const { return size_; }
  // "(standard input)" for "-", otherwise the path: the name that messages use.
  const std::string& Name() const { return name_; }
  // True when the compressed data has ended and bytes that are no gzip data followed; they are
  // not read (the content read is whole).
  bool TrailingBytes() const { return trailing_; }
  // "xz", "bzip2" or "zstd" for a file compressed so, which Read gives as it stands (its
  // caller says how to unpack it); empty for any other file.
  std::string_view UnreadCompression() const { return unreadCompression_; }

 private:
  struct Unpacker;
  bool Fill();

  int fd_ = -1;
  std::string name_;
  long long size_ = 0;
  std::vector<unsigned char> buffer_;  // bytes of the file, those from start_ to end_ not used
  size_t start_ = 0, end_ = 0;
  bool atEof_ = false;
  std::unique_ptr<Unpacker> unpacker_;  // for gzip data
  bool trailing_ = false;
  std::string_view unreadCompression_;
  long long consumed_ = 0;  // bytes taken from the file
  long long content_ = 0;   // bytes of content given out so far
};

// The whole content of a small file (a map file); throws InputFailure.
std::string ReadWholeFile(const std::string& path);

// True when the path names an existing file (of any kind).
bool FileExists(const std::string& path);

// True when standard error goes to a terminal (progress lines are written only then).
bool StandardErrorIsTerminal();

}  // namespace kdl
