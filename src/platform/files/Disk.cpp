// The Disk's reading, copying and writing of records, and the undoing of a step
// (DiskChannels.cpp opens and closes the channels).
#include "platform/files/Disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/EndSignal.h"
#include "base/Tables.h"

namespace kdl {

namespace {

constexpr size_t CopyPiece = 64 * 1024;        // a long line is copied in pieces of this size
constexpr long long HookInterval = 64 * 1024;  // data moved between two calls of the hook
constexpr long long ReportedRead = 1 << 20;    // bytes read that the hook hears of at once
constexpr size_t LineLimit = MaxLineLength;    // longer lines are cut to this

}  // namespace

// A call that an ending signal interrupted ends the program; any other failure is a DiskFailure.
void Disk::Fail(std::string_view what, std::string_view name, int error) {
  if (error == EINTR) EndIfSignalled();
  throw DiskFailure("cannot " + std::string(what) + " " + std::string(name) + ": " +
                    std::strerror(error));
}

void Disk::Fail(const ReplaceFailure& failure) {
  if (failure.error == EINTR) EndIfSignalled();
  throw DiskFailure(failure.what());
}

// Reads more of the file behind the unread bytes. False when the file has no more.
bool Disk::Fill(Channel& c) {
  if (c.fileEnded) return false;
  if (c.pos > 0) {
    std::memmove(c.data.get(), c.data.get() + c.pos, c.len - c.pos);
    c.bufferStart += static_cast<long long>(c.pos);
    c.len -= c.pos;
    c.pos = 0;
  }
  EndIfSignalled();  // a file that never ends (a device) is no way round an ending signal
  const size_t asked = ReadBlock - c.len;
  const long long at = c.bufferStart + static_cast<long long>(c.len);
  long n;
  if (!c.stream) {
    n = files_.ReadAt(c.fd, c.data.get() + c.len, asked, at);
  } else if (at != c.streamed) {
    n = -ESPIPE;  // what was read once is gone
  } else {
    n = files_.Read(c.fd, c.data.get() + c.len, asked);
    if (n == -EAGAIN) n = 0;  // nothing more without waiting: the end of what it holds
    if (n > 0) c.streamed += n;
  }
  if (n < 0) Fail("read", c.name, static_cast<int>(-n));
  // The hook hears of what was read a megabyte at a time, and at the end of the file.
  c.unreported += n;
  if (c.unreported > 0 && (c.unreported >= ReportedRead || static_cast<size_t>(n) < asked)) {
    Moved(c.unreported);
    c.unreported = 0;
  }
  if (n == 0) {
    c.fileEnded = true;
    return false;
  }
  c.len += static_cast<size_t>(n);
  return true;
}

bool Disk::AtEndOf(Channel& c) {
  const size_t unread = c.len - c.pos;
  if (unread > 1 || (unread == 1 && c.data[c.pos] != EndOfFileMark)) return false;
  if (c.pos == c.len && !Fill(c)) return true;
  if (c.len - c.pos == 1 && c.data[c.pos] == EndOfFileMark) {
    // A mark that is the file's last byte ends the file.
    return !Fill(c);
  }
  return false;
}

bool Disk::AtEnd(int channel) {
  return AtEndOf(Reading(channel));
}

void Disk::ReadLineOf(Channel& c, std::string& line, size_t limit) {
  if (AtEndOf(c)) throw DiskFailure("cannot read " + c.name + ": it has no more lines");
  c.lastLine.offset = c.ReadPosition();
  // The usual case: the whole line and its LF are in the buffer.
  const char* start = c.data.get() + c.pos;
  if (const char* lf = static_cast<const char*>(std::memchr(start, '\n', c.len - c.pos))) {
    size_t length = static_cast<size_t>(lf - start);
    c.pos += length + 1;
    if (length > 0 && start[length - 1] == '\r') --length;
    line.assign(start, std::min(length, limit));
    c.lastLine.length = static_cast<long long>(length);
    return;
  }
  line.clear();
  size_t rawLength = 0;  // the line's bytes up to its LF or the end of the file
  char last = 0, beforeLast = 0;
  for (;;) {
    if (c.pos == c.len && !Fill(c)) break;
    start = c.data.get() + c.pos;
    size_t available = c.len - c.pos;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
    size_t take = lf != nullptr ? static_cast<size_t>(lf - start) : available;
    if (line.size() < limit) {
      line.append(start, std::min(take, limit - line.size()));
    }
    if (take >= 2) {
      beforeLast = start[take - 2];
      last = start[take - 1];
    } else if (take == 1) {
      beforeLast = last;
      last = start[0];
    }
    rawLength += take;
    c.pos += take;
    if (lf != nullptr) {
      ++c.pos;
      if (rawLength > 0 && last == '\r') --rawLength;
      line.resize(std::min(rawLength, line.size()));
      c.lastLine.length = static_cast<long long>(rawLength);
      return;
    }
  }
  // The last line of the file, without a line end: a final mark is not data, and a CR left
  // before it is the start of a line end.
  if (rawLength > 0 && last == EndOfFileMark) {
    --rawLength;
    last = beforeLast;
  }
  if (rawLength > 0 && last == '\r') --rawLength;
  line.resize(std::min(rawLength, line.size()));
  c.lastLine.length = static_cast<long long>(rawLength);
}

void Disk::ReadLine(int channel, std::string& line) {
  Channel& c = Reading(channel);
  c.recordRead = false;
  ReadLineOf(c, line, LineLimit);
}

std::string Disk::ReadLine(int channel) {
  std::string line;
  ReadLine(channel, line);
  return line;
}

// Where the line [from, lf) of the buffer stands in the file, a CR before the LF left out.
Disk::Channel::Span Disk::SpanOf(const Channel& c, const char* from, const char* lf) {
  return {c.bufferStart + (from - c.data.get()), lf - from - (lf > from && lf[-1] == '\r' ? 1 : 0)};
}

// Takes the line [from, lf) of the buffer into `line` (cut to `limit`, a CR before the LF left
// out) and says where it stands in the file.
Disk::Channel::Span Disk::TakeLine(const Channel& c, const char* from, const char* lf,
                                   std::string& line, size_t limit) {
  const Channel::Span span = SpanOf(c, from, lf);
  line.assign(from, std::min(static_cast<size_t>(span.length), limit));
  return span;
}

// Where the two lines of the record that begins at `title` end, when both LFs are in the buffer.
Disk::WholeRecord Disk::WholeRecordAt(const Channel& c, const char* title) {
  const char* end = c.data.get() + c.len;
  WholeRecord r;
  r.titleEnd = static_cast<const char*>(std::memchr(title, '\n', end - title));
  if (r.titleEnd != nullptr) {
    r.dataEnd = static_cast<const char*>(std::memchr(r.titleEnd + 1, '\n', end - r.titleEnd - 1));
  }
  return r;
}

void Disk::ReadRecord(int channel, TitleRecord& record, LineLength length,
                      const DataFilter& filter) {
  Channel& c = Reading(channel);
  const size_t limit = length == LineLength::Whole ? std::string::npos : LineLimit;
  // The usual case: both lines and their LFs are in the buffer.
  const char* title = c.data.get() + c.pos;
  if (const WholeRecord whole = WholeRecordAt(c, title); whole.dataEnd != nullptr) {
    const char* data = whole.titleEnd + 1;
    c.titleSpan = TakeLine(c, title, whole.titleEnd, record.title, limit);
    if (filter.Wants(record.title)) {
      c.dataSpan = c.lastLine = TakeLine(c, data, whole.dataEnd, record.data, limit);
    } else {
      c.dataSpan = c.lastLine = SpanOf(c, data, whole.dataEnd);
      record.data.clear();
    }
    c.pos = static_cast<size_t>(whole.dataEnd + 1 - c.data.get());
    c.recordRead = true;
    return;
  }
  const long long start = c.ReadPosition();
  c.recordRead = false;
  try {
    ReadLineOf(c, record.title, limit);
    c.titleSpan = c.lastLine;
    if (AtEndOf(c)) throw DiskFailure(c.name + " ends after a title line");
    ReadLineOf(c, record.data, limit);
    c.dataSpan = c.lastLine;
    if (!filter.Wants(record.title)) record.data.clear();
  } catch (const DiskFailure&) {
    SeekTo(c, start);
    throw;
  }
  c.recordRead = true;
}

size_t Disk::PassRecords(int channel, const DataFilter& wanted) {
  Channel& c = Reading(channel);
  const char* at = c.data.get() + c.pos;
  const char* const end = c.data.get() + c.len;
  const char* lastTitle = nullptr;
  WholeRecord last;
  size_t passed = 0;
  while (at < end) {
    const WholeRecord whole = WholeRecordAt(c, at);
    if (whole.dataEnd == nullptr) break;
    size_t length = static_cast<size_t>(whole.titleEnd - at);
    if (length > 0 && at[length - 1] == '\r') --length;
    if (wanted.Wants(std::string_view(at, std::min(length, LineLimit)))) break;
    lastTitle = at;
    last = whole;
    at = whole.dataEnd + 1;
    ++passed;
  }
  if (passed > 0) {
    c.titleSpan = SpanOf(c, lastTitle, last.titleEnd);
    c.dataSpan = c.lastLine = SpanOf(c, last.titleEnd + 1, last.dataEnd);
    c.pos = static_cast<size_t>(at - c.data.get());
    c.recordRead = true;
  }
  return passed;
}

TitleRecord Disk::ReadRecord(int channel, LineLength length) {
  TitleRecord record;
  ReadRecord(channel, record, length);
  return record;
}

// Adds one line of the record last read from `from` to the buffer of `to`: the part of it that
// was read into memory, then the rest of it from the file, a piece at a time, then CR LF.
void Disk::AppendWhole(Channel& from, Channel& to, std::string_view read, Channel::Span span) {
  const size_t held = std::min(read.size(), static_cast<size_t>(span.length));
  to.buffer.append(read.substr(0, held));
  long long offset = span.offset + static_cast<long long>(held);
  const long long end = span.offset + span.length;
  if (offset < end) {
    std::unique_ptr<char[]> piece = std::make_unique<char[]>(CopyPiece);
    while (offset < end) {
      const size_t want = static_cast<size_t>(std::min<long long>(end - offset, CopyPiece));
      long n = files_.ReadAt(from.fd, piece.get(), want, offset);
      if (n < 0) Fail("read", from.name, static_cast<int>(-n));
      if (n == 0) throw DiskFailure("cannot read " + from.name + ": it was cut short");
      to.buffer.append(piece.get(), static_cast<size_t>(n));
      offset += n;
      Moved(n);
      if (to.buffer.size() >= WriteBlock) Push(to);
    }
  }
  to.buffer.append("\r\n");
}

void Disk::CopyRecord(int from, int to, const TitleRecord& record) {
  CopyRecordAt(from, PlaceOfRecord(from), to, record);
}

// Before the first bytes of an Append channel: the unfinished last line of the file is ended.
void Disk::StartAppend(Channel& c) {
  if (c.mode == OpenMode::Append && !c.lineEndFix.empty() && c.WrittenLength() == c.lengthAtOpen) {
    c.buffer.append(c.lineEndFix);
  }
}

// The bytes from sizeBefore on were just added to the buffer: Append sends them at once, the
// others when the buffer is full. If that fails they are taken out again.
void Disk::Added(Channel& c, size_t sizeBefore) {
  if (c.mode != OpenMode::Append && c.buffer.size() < WriteBlock) return;
  try {
    Push(c);
  } catch (const DiskFailure&) {
    c.buffer.resize(sizeBefore);
    throw;
  }
}

void Disk::WriteLine(int channel, std::string_view line, std::string_view end) {
  Channel& c = Writing(channel);
  size_t before = c.buffer.size();
  StartAppend(c);
  c.buffer.append(line);
  c.buffer.append(end);
  Added(c, before);
}

void Disk::WriteRecord(int channel, std::string_view title, std::string_view data) {
  Channel& c = Writing(channel);
  size_t before = c.buffer.size();
  StartAppend(c);
  c.buffer.append(title);
  c.buffer.append("\r\n");
  c.buffer.append(data);
  c.buffer.append("\r\n");
  Added(c, before);
}

// Sends the buffer to the file behind its committed bytes. A write that fails part way is cut
// back off the file, so the file ends at its last whole push.
void Disk::Push(Channel& c) {
  if (c.dirtyTail) {
    int cut = files_.Truncate(c.fd, c.committed);
    if (cut < 0) Fail("write", c.name, -cut);
    c.dirtyTail = false;
  }
  size_t done = 0;
  while (done < c.buffer.size()) {
    long n = files_.WriteAt(c.fd, c.buffer.data() + done, c.buffer.size() - done,
                            c.committed + static_cast<long long>(done));
    if (n <= 0) {
      int error = n < 0 ? static_cast<int>(-n) : ENOSPC;
      if (done > 0) c.dirtyTail = files_.Truncate(c.fd, c.committed) != 0;
      Fail("write", c.name, error);
    }
    done += static_cast<size_t>(n);
  }
  c.committed += static_cast<long long>(done);
  c.buffer.clear();
  if (done > 0) c.synced = false;
  Moved(static_cast<long long>(done));
}

// Data moved: now and then the hook is called, so that long work still shows the screen.
void Disk::Moved(long long bytes) {
  movedSinceHook_ += bytes;
  if (movedSinceHook_ < HookInterval) return;
  movedSinceHook_ = 0;
  if (whileWorking_) whileWorking_();
}
// Moves a reading channel back to a position it has read from.
void Disk::SeekTo(Channel& c, long long position) noexcept {
  if (position >= c.bufferStart && position <= c.bufferStart + static_cast<long long>(c.len)) {
    c.pos = static_cast<size_t>(position - c.bufferStart);
  } else {
    c.bufferStart = position;
    c.pos = c.len = 0;
    c.fileEnded = false;
  }
}

// Cuts what was written to a channel back to `length`.
void Disk::TrimTo(Channel& c, long long length) noexcept {
  if (length >= c.committed) {
    c.buffer.resize(static_cast<size_t>(std::min(length, c.WrittenLength()) - c.committed));
    return;
  }
  c.buffer.clear();
  c.committed = length;
  c.synced = false;
  c.dirtyTail = files_.Truncate(c.fd, length) != 0;
}

void Disk::Undo(const DiskMark& mark) noexcept {
  for (int n = 1; n <= ChannelCount; ++n) {
    Channel& c = channels_[n];
    if (!c.open) continue;
    const DiskMark::Channel& then = mark.channels[n];
    if (c.opening != then.opening) {
      // Opened since the mark: the opening is undone.
      if (c.mode == OpenMode::Append) TrimTo(c, c.lengthAtOpen);
      Drop(c);
    } else if (c.Writes()) {
      TrimTo(c, then.position);
    } else {
      SeekTo(c, then.position);
    }
  }
}

}  // namespace kdl
