#include "platform/printer/StreamPrinter.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kdl {

size_t StreamPrinter::WriteDevice(std::string_view utf8) {
  const std::string failure = WriteToStream(out_, utf8, name_);
  if (!failure.empty()) throw PrinterFailure(failure);
  return utf8.size();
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
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kdl
