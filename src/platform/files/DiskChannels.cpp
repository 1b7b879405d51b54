// The Disk's channels opened in each mode, and closed: committed, flushed or dropped
// (Disk.cpp reads and writes them).
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "base/EndSignal.h"
#include "base/Tables.h"
#include "platform/files/Disk.h"

namespace kdl {

namespace {

// A title file never makes an open wait (a FIFO without a writer would), and never becomes the
// controlling terminal.
constexpr int TitleOpen = O_NONBLOCK | O_NOCTTY;

// The work file holds a copy of a title file: it is never reached through a symbolic link.
int NoLinksFor(std::string_view name) {
  return name == WorkFileName ? O_NOFOLLOW : 0;
}

[[noreturn]] void FailNotRegular(std::string_view name) {
  throw DiskFailure("cannot write " + std::string(name) + ": " + NotARegularFile);
}

}  // namespace

void Disk::Channel::Renew() {
  auto pages = std::move(data);
  std::string bytes = std::move(buffer);
  *this = Channel{};
  data = std::move(pages);
  buffer = std::move(bytes);
  buffer.clear();
}

Disk::Disk(FileSystem& files) : files_(files) {}

Disk::~Disk() {
  CloseAll();
}

Disk::Channel& Disk::At(int channel) {
  if (channel < 1 || channel > ChannelCount) {
    throw DiskFailure("there is no channel " + std::to_string(channel));
  }
  return channels_[channel];
}

Disk::Channel& Disk::Reading(int channel) {
  Channel& c = At(channel);
  if (!c.open || c.mode != OpenMode::Read) {
    throw DiskFailure("channel " + std::to_string(channel) + " is not open for reading");
  }
  return c;
}

Disk::Channel& Disk::Writing(int channel) {
  Channel& c = At(channel);
  if (!c.open || !c.Writes()) {
    throw DiskFailure("channel " + std::to_string(channel) + " is not open for writing");
  }
  return c;
}

bool Disk::IsOpen(int channel) const {
  return channel >= 1 && channel <= ChannelCount && channels_[channel].open;
}

unsigned long Disk::OtherNames(int channel) const {
  if (!IsOpen(channel) || !channels_[channel].replacement) return 0;
  return channels_[channel].replacement->OtherNames();
}

void Disk::Open(int channel, std::string_view name, OpenMode mode) {
  Channel& c = At(channel);
  if (c.open) throw DiskFailure("channel " + std::to_string(channel) + " is already open");
  c.Renew();
  c.name = std::string(name);
  c.mode = mode;
  switch (mode) {
    case OpenMode::Read:
      OpenToRead(c);
      break;
    case OpenMode::Write:
      OpenToWrite(c);
      break;
    case OpenMode::Append:
      OpenToAppend(c);
      break;
    case OpenMode::Replace:
      OpenToReplace(c);
      break;
  }
  c.open = true;
  c.opening = ++openings_;
}

// A regular file is read from its positions; a pipe, a terminal or a device where it stands,
// without waiting.
void Disk::OpenToRead(Channel& c) {
  const int fd = files_.Open(c.name, O_RDONLY | TitleOpen | NoLinksFor(c.name), 0);
  if (fd < 0) Fail("open", c.name, -fd);
  FileStatus status;
  int error = -files_.StatusOf(fd, status);
  if (error == 0 && status.kind == FileKind::Regular) error = -files_.MakeBlocking(fd);
  if (error != 0) {
    (void)files_.Close(fd);
    Fail("open", c.name, error);
  }
  c.fd = fd;
  c.stream = status.kind != FileKind::Regular;
  if (!c.data) {
    c.data.reset(static_cast<char*>(::operator new[](ReadBlock, std::align_val_t{4096})));
  }
}

// Made afresh: whatever stands under the name is never written through.
void Disk::OpenToWrite(Channel& c) {
  (void)files_.Remove(c.name);
  const int fd = files_.Open(c.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) Fail("open", c.name, -fd);
  c.fd = fd;
  c.buffer.reserve(WriteBlock + 1024);
}

// Looks at how the file ends: the first record written ends an unfinished last line, and takes
// the place of an end-of-file mark.
void Disk::OpenToAppend(Channel& c) {
  // Only a regular file: the records a failed step added could not be taken back off a pipe or
  // a device (nor would a device keep them). A device is not even opened.
  FileStatus status;
  if (files_.Status(c.name, status) == 0 && status.kind != FileKind::Regular) {
    FailNotRegular(c.name);
  }
  // Read access too, to look at how the file ends; a file that may only be written is appended
  // to as it ends.
  bool canRead = true;
  int fd = files_.Open(c.name, O_RDWR | O_CREAT | TitleOpen | NoLinksFor(c.name), 0666);
  if (fd == -EACCES) {
    canRead = false;
    fd = files_.Open(c.name, O_WRONLY | O_CREAT | TitleOpen | NoLinksFor(c.name), 0666);
  }
  if (fd < 0) Fail("open", c.name, -fd);
  auto fail = [&](int error) {
    (void)files_.Close(fd);
    Fail("open", c.name, error);
  };
  if (const int looked = files_.StatusOf(fd, status); looked < 0) fail(-looked);
  if (status.kind != FileKind::Regular) {
    (void)files_.Close(fd);
    FailNotRegular(c.name);
  }
  if (const int blocking = files_.MakeBlocking(fd); blocking < 0) fail(-blocking);
  long long length = files_.Size(fd);
  if (length < 0) fail(static_cast<int>(-length));
  char tail[2] = {0, 0};
  const long long want = canRead ? std::min(length, 2LL) : 0;
  if (want > 0) {
    const long n = files_.ReadAt(fd, tail, static_cast<size_t>(want), length - want);
    if (n != want) fail(n < 0 ? static_cast<int>(-n) : EIO);
  }
  char last = want > 0 ? tail[want - 1] : 0;
  if (length > 0 && last == EndOfFileMark) {
    // The new records take the mark's place; the byte before it decides the line end.
    c.closingMark = true;
    --length;
    last = length > 0 ? tail[0] : 0;
  }
  if (canRead && length > 0 && last != '\n') c.lineEndFix = last == '\r' ? "\n" : "\r\n";
  c.fd = fd;
  c.committed = c.lengthAtOpen = length;
}

// The new file beside the one the name leads to (see ReplaceFile.h).
void Disk::OpenToReplace(Channel& c) {
  try {
    c.replacement = std::make_unique<FileReplacement>(files_, c.name, Replacing::TitleFile);
  } catch (const ReplaceFailure& failure) {
    Fail(failure);
  }
  c.fd = c.replacement->Descriptor();
  c.buffer.reserve(WriteBlock + 1024);
}

// An Append channel whose records have all been taken out again puts back the end-of-file mark
// that they replaced, so the file is exactly as it was.
void Disk::PutBackMark(Channel& c) noexcept {
  if (c.mode != OpenMode::Append || !c.closingMark || c.committed != c.lengthAtOpen) return;
  if (files_.Size(c.fd) != c.lengthAtOpen) return;  // still there
  const char mark = EndOfFileMark;
  (void)files_.WriteAt(c.fd, &mark, 1, c.lengthAtOpen);
}

void Disk::Commit(int channel) {
  Channel& c = At(channel);
  if (!c.open) return;
  if (c.Writes()) Push(c);  // a Push that returns leaves no tail behind
  if (c.mode == OpenMode::Replace) {
    SyncReplacement(c);
    try {
      c.replacement->PutInPlace();
    } catch (const ReplaceFailure& failure) {
      Fail(failure);
    }
    c.replacement.reset();
  } else {
    PutBackMark(c);
    (void)files_.Close(c.fd);
  }
  c.open = false;
  c.fd = -1;
}

void Disk::Flush(int channel) {
  Channel& c = Writing(channel);
  Push(c);
  if (c.mode == OpenMode::Replace) {
    SyncReplacement(c);
  } else if (const int synced = files_.Sync(c.fd); synced < 0) {
    Fail("write", c.name, -synced);
  }
}

// A replacement's bytes reach the disk, unless they are there already.
void Disk::SyncReplacement(Channel& c) {
  if (c.synced) return;
  if (whileWorking_) whileWorking_();  // flushing a large file to the disk takes a while
  try {
    c.replacement->Sync();
  } catch (const ReplaceFailure& failure) {
    Fail(failure);
  }
  c.synced = true;
}

// Closes a channel, giving up what cannot be finished.
void Disk::Drop(Channel& c) noexcept {
  if (!c.open) return;
  PutBackMark(c);
  if (c.replacement) {
    c.replacement->Abandon();  // the old file stays
    c.replacement.reset();
  } else {
    (void)files_.Close(c.fd);
  }
  c.buffer.clear();
  c.open = false;
  c.fd = -1;
}

void Disk::Close(int channel) noexcept {
  if (channel < 1 || channel > ChannelCount) return;
  Channel& c = channels_[channel];
  if (!c.open) return;
  if (c.mode == OpenMode::Write || c.mode == OpenMode::Append) {
    try {
      Push(c);
    } catch (const DiskFailure&) {
      // closing cannot fail; what could not be written is given up
    } catch (const ProgramEnd& end) {
      NoteEndSignal(end.status - ExitSignalBase);  // the next look ends the program
    }
  }
  Drop(c);
}

void Disk::CloseAll() noexcept {
  for (int n = 1; n <= ChannelCount; ++n) Close(n);
}

}  // namespace kdl
