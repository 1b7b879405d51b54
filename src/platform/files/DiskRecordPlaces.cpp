// The records of a reading channel by their places in the file: for a reader that holds many
// records, each cut to what the screens show, and writes them out later in another order (the
// alphabetizer). It copies each record whole from its place, and compares two titles whole
// where what it holds of them is the same, reading the file in pieces: so its memory stays
// bounded whatever the length of a line.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files/Disk.h"

namespace kdl {

namespace {

constexpr size_t ComparePiece = 64 * 1024;  // each title is read in pieces of this size

[[noreturn]] void CannotRead(const std::string& name, long error) {
  throw DiskFailure("cannot read " + name + ": " +
                    (error == 0 ? std::string("it was cut short")
                                : std::string(std::strerror(static_cast<int>(error)))));
}

}  // namespace

RecordPlace Disk::PlaceOfRecord(int channel) {
  Channel& c = Reading(channel);
  if (!c.recordRead) {
    throw DiskFailure("channel " + std::to_string(channel) + " has no record read to copy");
  }
  return {c.opening, c.titleSpan.offset, c.titleSpan.length, c.dataSpan.offset, c.dataSpan.length};
}

// The reading channel that `place` was taken on.
Disk::Channel& Disk::Holding(int channel, const RecordPlace& place) {
  Channel& c = Reading(channel);
  if (c.opening != place.opening) {
    throw DiskFailure(c.name + " was opened again since its records were read");
  }
  return c;
}

void Disk::CopyRecordAt(int from, const RecordPlace& place, int to, const TitleRecord& record) {
  Channel& source = Holding(from, place);
  Channel& c = Writing(to);
  const Channel::Span title{place.titleOffset, place.titleLength};
  const Channel::Span data{place.dataOffset, place.dataLength};
  if (static_cast<long long>(record.title.size()) >= title.length &&
      static_cast<long long>(record.data.size()) >= data.length) {
    WriteRecord(to, record);  // held whole: the usual case
    return;
  }
  // A line longer than is held: the record may reach the file in several pushes, and a
  // failure cuts it all back off again.
  const long long lengthBefore = c.WrittenLength();
  try {
    StartAppend(c);
    AppendWhole(source, c, record.title, title);
    AppendWhole(source, c, record.data, data);
    Added(c, c.buffer.size());
  } catch (const DiskFailure&) {
    TrimTo(c, lengthBefore);
    throw;
  }
}

int Disk::CompareTitlesAt(int channel, const RecordPlace& a, const RecordPlace& b) {
  Channel& c = Holding(channel, b);
  Holding(channel, a);
  const long long common = std::min(a.titleLength, b.titleLength);
  std::unique_ptr<char[]> pieceA = std::make_unique<char[]>(ComparePiece);
  std::unique_ptr<char[]> pieceB = std::make_unique<char[]>(ComparePiece);
  auto readFully = [&](char* into, size_t size, long long offset) {
    for (size_t got = 0; got < size;) {
      const long n =
          files_.ReadAt(c.fd, into + got, size - got, offset + static_cast<long long>(got));
      if (n <= 0) CannotRead(c.name, -n);
      got += static_cast<size_t>(n);
      Moved(n);
    }
  };
  for (long long at = 0; at < common;) {
    const size_t size = static_cast<size_t>(std::min<long long>(common - at, ComparePiece));
    readFully(pieceA.get(), size, a.titleOffset + at);
    readFully(pieceB.get(), size, b.titleOffset + at);
    // memcmp compares as unsigned char: character-code order.
    if (const int order = std::memcmp(pieceA.get(), pieceB.get(), size); order != 0) return order;
    at += static_cast<long long>(size);
  }
  return a.titleLength < b.titleLength ? -1 : (a.titleLength > b.titleLength ? 1 : 0);
}

}  // namespace kdl
