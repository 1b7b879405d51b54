/*
 * Gathers printed pieces into a block that goes to the stream once it reaches BlockSize or Flush
 * is called.
 */
#include "platform/StreamPrinter.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kdl {

void StreamPrinter::Send(std::string_view utf8) {
  block_ += utf8;
  if (block_.size() >= BlockSize) Flush();
}

void StreamPrinter::Flush() {
  const std::string failure = WriteToStream(out_, block_, name_);
  // Cleared before the throw, so a failed block is dropped and not sent again by the next Flush.
  block_.clear();
  if (!failure.empty()) throw PrinterFailure(failure);
}

std::string WriteToStream(std::ostream& out, std::string_view bytes, std::string_view name) {
  errno = 0;
  if (!bytes.empty()) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (out) return {};
  const int error = errno;
  return "cannot write " + std::string(name) +
         (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

void IgnoreBrokenPipe() {
  // Writing to a closed pipe then fails with EPIPE instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kdl
