/*
 * Reads files and standard input through one zlib handle. The constructor opens a descriptor and
 * passes it to zlib, which from then on owns it; Read pulls content through that handle and turns
 * zlib's error states into InputFailure. ReadWholeFile loops over Read until it returns 0.
 */
#include "platform/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace kdl {

namespace {
gzFile Gz(void* p) {
  return static_cast<gzFile>(p);
}
}  // namespace

InputFile::InputFile(const std::string& path) : name_(path == "-" ? "(standard input)" : path) {
  // Standard input is duplicated, so the destructor's gzclose closes the copy and descriptor 0
  // stays open.
  int fd = path == "-" ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputFailure("cannot open " + name_ + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      throw InputFailure("cannot read " + name_ + ": " + std::strerror(EISDIR));
    }
    if (S_ISREG(st.st_mode)) size_ = st.st_size;
  }
  // gzip data is unpacked; anything else is passed through as it is.
  gz_ = gzdopen(fd, "rb");
  if (!gz_) {
    ::close(fd);
    throw InputFailure("cannot open " + name_ + ": " + std::strerror(errno ? errno : ENOMEM));
  }
  gzbuffer(Gz(gz_), 256 * 1024);
}

InputFile::~InputFile() {
  if (gz_) gzclose(Gz(gz_));
}

size_t InputFile::Read(char* buffer, size_t size) {
  // gzread returns its count as an int, so a larger request is shortened and the caller gets a
  // short read.
  if (size > INT_MAX) size = INT_MAX;
  errno = 0;
  int n = gzread(Gz(gz_), buffer, static_cast<unsigned>(size));
  if (n >= 0) {
    // A gzip stream cut short reads as its end: zlib reports it only as an error state.
    int code = Z_OK;
    const char* what = gzerror(Gz(gz_), &code);
    if (n == 0 && code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
      throw InputFailure("cannot read " + name_ + ": " + what);
    }
    // Checked only when no bytes came: content unpacked before the cut is handed out first, and
    // the failure follows on the call that gets nothing.
    if (n == 0 && code == Z_BUF_ERROR) {
      throw InputFailure("cannot read " + name_ + ": the compressed data ends too early");
    }
    content_ += n;
    return static_cast<size_t>(n);
  }
  int code = Z_OK;
  const char* what = gzerror(Gz(gz_), &code);
  if (code == Z_ERRNO) throw InputFailure("cannot read " + name_ + ": " + std::strerror(errno));
  throw InputFailure("cannot read " + name_ + ": the compressed data is damaged (" +
                     std::string(what) + ")");
}

long long InputFile::Consumed() const {
  // This offset is in the same unit as size_, so a gzip file of 10 MB ends near 10 MB however much
  // it unpacks to.
  const long long offset = static_cast<long long>(gzoffset(Gz(gz_)));  // -1 for a pipe
  return offset >= 0 ? offset : content_;
}

std::string ReadWholeFile(const std::string& path) {
  InputFile in(path);
  std::string text;
  char buffer[8192];
  for (size_t n; (n = in.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// stat follows links, so a dangling link counts as absent, as does a path whose directory cannot
// be searched.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace kdl
