/*
 * Writes printer text to a stream and flushes it each time, so a failure surfaces at once as a
 * PrinterFailure.
 */
#include "platform/printer/StreamPrinter.h"

#include <cerrno>
#include <cstring>

namespace kdl {

size_t StreamPrinter::WriteDevice(std::string_view utf8) {
  StreamWrite written = WriteToStream(out_, utf8, name_);
  if (written.failure.empty()) return utf8.size();
  readerGone_ = readerGone_ || written.readerGone;
  throw PrinterFailure(std::move(written.failure));
}

StreamWrite WriteToStream(std::ostream& out, std::string_view bytes, std::string_view name) {
  // Cleared because success does not reset errno: a stale EPIPE would pass for a reader gone.
  errno = 0;
  if (!bytes.empty()) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (out) return {};
  // Saved before the string building below can change it.
  const int error = errno;
  return {"cannot write " + std::string(name) +
              (error != 0 ? std::string(": ") + std::strerror(error) : std::string()),
          error == EPIPE};
}

}  // namespace kdl
