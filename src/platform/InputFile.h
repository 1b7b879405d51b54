// A file read from start to end by a subcommand: a path, or "-" for standard input; a file
// compressed with gzip is read as its content, whatever its name.
#pragma once

#include <stdexcept>
#include <string>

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

 private:
  void* gz_ = nullptr;
  std::string name_;
  long long size_ = 0;
  long long content_ = 0;  // bytes of content given out so far
};

// The whole content of a small file (a map file); throws InputFailure.
std::string ReadWholeFile(const std::string& path);

// True when the path names an existing file (of any kind).
bool FileExists(const std::string& path);

// True when standard error goes to a terminal (progress lines are written only then).
bool StandardErrorIsTerminal();

}  // namespace kdl
