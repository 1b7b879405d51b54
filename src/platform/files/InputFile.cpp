/*
 * Reads a file or standard input from start to end and unpacks gzip data on the way. The
 * constructor buffers the first bytes and decides from them, once, whether Read copies or
 * inflates. Read serves from the bytes between start_ and end_ and calls Fill for more, so the
 * bytes examined at the start are still delivered. System and zlib failures are thrown as
 * InputFailure.
 */
#include "platform/files/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

namespace kdl {

namespace {

constexpr size_t InputBuffer = 256 * 1024;

bool GzipMagic(const unsigned char* at, size_t size) {
  return size >= 2 && at[0] == 0x1f && at[1] == 0x8b;
}

bool StartsWith(const unsigned char* at, size_t size, std::string_view magic) {
  return size >= magic.size() && std::memcmp(at, magic.data(), magic.size()) == 0;
}

// The compressions that are known by their first bytes but not unpacked.
std::string_view OtherCompression(const unsigned char* at, size_t size) {
  using namespace std::string_view_literals;
  // The literal is split because "\xFD7" would be read as one longer hex escape, and sv counts the
  // final zero byte, so six bytes are compared.
  if (StartsWith(at, size,
                 "\xFD"
                 "7zXZ\0"sv))
    return "xz";
  if (StartsWith(at, size, "\x28\xB5\x2F\xFD"sv)) return "zstd";
  // A block size digit from 1 to 9 must follow, so text such as "BZhello" is not taken for bzip2.
  if (StartsWith(at, size, "BZh") && size >= 4 && at[3] >= '1' && at[3] <= '9') return "bzip2";
  return {};
}

bool NamedGz(const std::string& path) {
  if (path.size() < 3) return false;
  std::string end = path.substr(path.size() - 3);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".gz";
}

}  // namespace

// The stream starts zeroed because inflateInit2 reads its allocator fields, where null selects
// zlib's own.
struct InputFile::Unpacker {
  z_stream stream{};
  bool inMember = false;  // inside a gzip member, whose end has not come yet
};

InputFile::InputFile(const std::string& path) : name_(path == "-" ? "(standard input)" : path) {
  // Standard input is duplicated so that the destructor can close fd_ without closing descriptor
  // 0.
  fd_ = path == "-" ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw InputFailure("cannot open " + name_ + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    // Opening a directory for reading succeeds, so it is caught here. The destructor does not run
    // for a constructor that throws, hence the close before the throw, here and below.
    if (S_ISDIR(st.st_mode)) {
      ::close(fd_);
      throw InputFailure("cannot read " + name_ + ": " + std::strerror(EISDIR));
    }
    if (S_ISREG(st.st_mode)) size_ = st.st_size;
  }
  buffer_.resize(InputBuffer);
  // gzip data is unpacked; anything else is passed through as it is.
  try {
    // Six bytes cover the longest signature, that of xz. A pipe may deliver fewer at a time, so
    // this repeats until they are there or the file ends.
    while (end_ - start_ < 6 && Fill()) {
    }
  } catch (const InputFailure&) {
    ::close(fd_);
    throw;
  }
  const unsigned char* first = buffer_.data() + start_;
  const size_t firstSize = end_ - start_;
  unreadCompression_ = OtherCompression(first, firstSize);
  // An empty file named *.gz is refused here too, while an xz, zstd or bzip2 file with that name
  // is let through and reported by UnreadCompression.
  if (!GzipMagic(first, firstSize) && unreadCompression_.empty() && NamedGz(path)) {
    ::close(fd_);
    throw InputFailure("cannot read " + name_ + ": not a gzip file");
  }
  if (GzipMagic(first, firstSize)) {
    unpacker_ = std::make_unique<Unpacker>();
    // 15 allows the largest window, 32 KiB, and adding 16 makes zlib expect a gzip header and
    // trailer.
    if (inflateInit2(&unpacker_->stream, 15 + 16) != Z_OK) {
      ::close(fd_);
      throw InputFailure("cannot open " + name_ + ": " + std::strerror(ENOMEM));
    }
  }
}

InputFile::~InputFile() {
  if (unpacker_) inflateEnd(&unpacker_->stream);
  ::close(fd_);
}

// More bytes of the file at the end of the buffer; false at the file's end.
bool InputFile::Fill() {
  if (atEof_) return false;
  if (start_ == end_) start_ = end_ = 0;
  // Makes room when unused bytes reach the buffer's end: with one byte left at 262143, it moves to
  // 0 and end_ becomes 1. Callers come with fewer than six unused bytes, so the read below never
  // gets a length of 0, which would look like the file's end.
  if (end_ == buffer_.size()) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw InputFailure("cannot read " + name_ + ": " + std::strerror(errno));
    if (n == 0) atEof_ = true;
    end_ += static_cast<size_t>(n);
    consumed_ += n;
    return n > 0;
  }
}

size_t InputFile::Read(char* out, size_t size) {
  // zlib counts output space in a 32-bit uInt, so a larger request is shortened.
  if (size > UINT_MAX) size = UINT_MAX;
  if (!unpacker_) {
    if (start_ == end_ && !Fill()) return 0;
    const size_t n = std::min(size, end_ - start_);
    std::memcpy(out, buffer_.data() + start_, n);
    start_ += n;
    content_ += static_cast<long long>(n);
    return n;
  }
  z_stream& z = unpacker_->stream;
  for (;;) {
    if (!unpacker_->inMember) {
      // After a gzip member: the file's end, another member, or bytes that are no gzip data,
      // which are left unread (as gzip does, with a warning).
      if (trailing_) return 0;
      while (end_ - start_ < 2 && Fill()) {
      }
      if (start_ == end_) return 0;
      if (!GzipMagic(buffer_.data() + start_, end_ - start_)) {
        trailing_ = true;
        return 0;
      }
      // Every member has its own header and checksum, so inflate starts anew while keeping its
      // memory.
      if (inflateReset(&z) != Z_OK) throw InputFailure("cannot read " + name_ + ": out of memory");
      unpacker_->inMember = true;
    }
    if (start_ == end_ && !Fill()) {
      throw InputFailure("cannot read " + name_ + ": the compressed data ends too early");
    }
    z.next_in = buffer_.data() + start_;
    z.avail_in = static_cast<uInt>(end_ - start_);
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(size);
    const int code = inflate(&z, Z_NO_FLUSH);
    // inflate leaves the count of untouched input in avail_in: with end_ at 1000 and 200 left,
    // start_ becomes 800.
    start_ = end_ - z.avail_in;
    const size_t made = size - z.avail_out;
    if (code == Z_STREAM_END) {
      unpacker_->inMember = false;
    } else if (code == Z_MEM_ERROR) {
      throw InputFailure("cannot read " + name_ + ": out of memory");
    } else if (code != Z_OK && code != Z_BUF_ERROR) {
      // The bytes inflate had taken when it found the damage: it is in the last of them.
      const long long at = consumed_ - static_cast<long long>(end_ - start_);
      throw InputFailure("cannot read " + name_ + ": damaged gzip data at byte " +
                         std::to_string(at) + " (" + std::string(z.msg ? z.msg : "no message") +
                         ")");
    }
    // Input may yield no output yet, as when it holds only a header. Returning 0 would tell the
    // caller that the content has ended, so the loop goes on.
    if (made > 0) {
      content_ += static_cast<long long>(made);
      return made;
    }
  }
}

long long InputFile::Consumed() const {
  // consumed_ counts what was read into the buffer, so it can run ahead of what Read has given
  // out.
  return size_ > 0 ? consumed_ : content_;
}

std::string ReadWholeFile(const std::string& path) {
  InputFile in(path);
  std::string text;
  char buffer[8192];
  for (size_t n; (n = in.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // Links are followed, so a dangling link gives false, as does any other failure of stat.
  return ::stat(path.c_str(), &st) == 0;
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace kdl
