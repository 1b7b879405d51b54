#include "platform/printer/Printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/pure/Cp437.h"
#include "platform/pure/TextScreen.h"
#include "platform/terminal/TerminalSignals.h"

namespace kdl {

void Printer::Opened() {
  if (open_ && writeFailed_) {
    // The device stayed open through the prompt; one replaced meanwhile is opened afresh.
    writeFailed_ = false;
    if (DeviceReplaced()) {
      CloseDevice();
      open_ = false;
    }
  }
  if (!open_) {
    OpenDevice();
    open_ = true;
    writeFailed_ = false;
  }
}

// The block has grown from blockSizeBefore: those bytes are printed. A retry after a failure
// on a device that could not take back what it had written drops what is already there.
void Printer::Made(size_t blockSizeBefore) {
  const size_t added = block_.size() - blockSizeBefore;
  const unsigned long long from = made_;
  made_ += added;
  if (delivered_ > from) {
    block_.erase(blockSizeBefore,
                 static_cast<size_t>(std::min<unsigned long long>(added, delivered_ - from)));
  }
}

void Printer::Print(std::string_view text) {
  if (text.empty()) return;
  Opened();
  const size_t before = block_.size();
  AppendCp437AsUtf8(block_, text);
  Made(before);
  col_ += static_cast<int>(text.size());
}

void Printer::PrintNumber(long long n) {
  Print(NumberFieldText(n).View());
}

void Printer::NewLine() {
  Opened();
  const size_t before = block_.size();
  block_.push_back('\n');
  Made(before);
  col_ = 1;
}

void Printer::Tab(int col) {
  if (col_ > col) NewLine();
  if (col_ < col) Print(std::string(static_cast<size_t>(col - col_), ' '));
}

void Printer::FormFeed() {
  Opened();
  const size_t before = block_.size();
  block_.push_back('\f');
  Made(before);
  col_ = 1;
}

void Printer::WriteBlock(bool all) {
  size_t length = block_.size();
  if (!all) {
    const size_t lastEnd = block_.find_last_of("\n\f");
    length = lastEnd == std::string::npos ? 0 : lastEnd + 1;
  }
  if (length == 0) return;
  Opened();
  BlockStarts();
  size_t written = 0;
  try {
    while (written < length) {
      written += WriteDevice(std::string_view(block_).substr(written, length - written));
    }
  } catch (...) {
    if (written > 0 && TakeBackBlock()) written = 0;
    delivered_ += written;
    block_.erase(0, written);
    writeFailed_ = true;  // the device stays open: closing a pipe would lose what it holds
    throw;
  }
  delivered_ += length;
  block_.erase(0, length);
}

void Printer::Undo(const PrinterMark& mark) noexcept {
  made_ = mark.made;
  col_ = mark.col;
  block_.resize(made_ > delivered_ ? static_cast<size_t>(made_ - delivered_) : 0);
}

void Printer::EndJob() noexcept {
  StopWaiting();
  if (col_ != 1 && made_ >= delivered_) {
    block_.push_back('\n');
    ++made_;
  }
  try {
    WriteBlock(true);
  } catch (...) {  // the job is over: nobody is left to tell
  }
  block_.clear();
  made_ = delivered_ = 0;
  col_ = 1;
  CloseDevice();  // also when not open: the next job's writes wait again
  open_ = false;
  writeFailed_ = false;
}

void FilePrinter::OpenDevice() {
  const int fd =
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    if (errno == ENXIO) throw PrinterFailure(path_ + " is a pipe that no program reads");
    throw PrinterFailure("cannot open " + path_ + ": " + std::strerror(errno));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  struct stat st {};
  if (flags < 0 || (waits_ && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) ||
      ::fstat(fd, &st) < 0) {
    const int err = errno;
    ::close(fd);
    throw PrinterFailure("cannot open " + path_ + ": " + std::strerror(err));
  }
  fd_ = fd;
  regular_ = S_ISREG(st.st_mode);
}

size_t FilePrinter::WriteDevice(std::string_view bytes) {
  for (;;) {
    // A pipe or a device may wait for ever, and a signal that interrupts a write after some
    // bytes went in only cuts it short: the end flag is looked at before each write too.
    if (!regular_) EndIfSignalled();
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) throw PrinterFailure("cannot write " + path_ + ": it takes no more");
    if (errno == EINTR) continue;
    throw PrinterFailure("cannot write " + path_ + ": " + std::strerror(errno));
  }
}

bool FilePrinter::DeviceReplaced() noexcept {
  struct stat named {};
  struct stat held {};
  if (::stat(path_.c_str(), &named) != 0 || ::fstat(fd_, &held) != 0) return true;
  return named.st_dev != held.st_dev || named.st_ino != held.st_ino;
}

void FilePrinter::BlockStarts() noexcept {
  struct stat st {};
  blockStart_ = regular_ && ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool FilePrinter::TakeBackBlock() noexcept {
  return blockStart_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(blockStart_)) == 0;
}

void FilePrinter::CloseDevice() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  waits_ = true;
}

void FilePrinter::StopWaiting() noexcept {
  waits_ = false;
  if (fd_ >= 0) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  }
}

}  // namespace kdl
