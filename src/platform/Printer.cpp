/*
 * Turns code page 437 text into UTF-8 for a device and tracks the print column. The column moves
 * only after Send returns, so a throw leaves it as it was before that piece.
 */
#include "platform/Printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Cp437.h"
#include "platform/TextScreen.h"

namespace kdl {

void Printer::Print(std::string_view text) {
  if (text.empty()) return;
  Send(Cp437ToUtf8(text));
  // Counts the code page bytes, one per column; their UTF-8 form may be longer.
  col_ += static_cast<int>(text.size());
}

void Printer::PrintNumber(long long n) {
  Print(NumberField(n));
}

void Printer::NewLine() {
  Send("\n");
  col_ = 1;
}

void Printer::Tab(int col) {
  // From column 30, Tab(10) ends the line, then prints 9 blanks, as columns start at 1.
  if (col_ > col) NewLine();
  if (col_ < col) Print(std::string(static_cast<size_t>(col - col_), ' '));
}

void Printer::FormFeed() {
  Send("\f");
  col_ = 1;
}

void FilePrinter::Send(std::string_view utf8) {
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw PrinterFailure("cannot open " + path_ + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < utf8.size()) {
    ssize_t n = ::write(fd, utf8.data() + done, utf8.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first because close may change errno.
      int err = errno;
      ::close(fd);
      throw PrinterFailure("cannot write " + path_ + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) throw PrinterFailure("cannot write " + path_ + ": " + std::strerror(errno));
}

}  // namespace kdl
