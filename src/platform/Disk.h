// The title files' channels: numbered 1 to 3, each open on one file at a time, and the one
// record format of CURRFIL, LIBFIL and WFL (a title line and a data line, each ended by CR LF).
//
// Reading: a line ends at LF, a CR just before it is dropped; the end of the file ends a last
// line that has no line end, and an end-of-file mark (26) as the file's last byte is not data.
// A line longer than 255 characters is cut to its first 255. Bytes are code page 437 and are
// kept exactly as they are. Reads go through a large buffer.
//
// Writing: every line is written followed by CR LF. A record's two lines always go together:
// WriteRecord adds both or, when it fails, neither, so a file never holds half a record.
//   - Write empties the file at once; lines are buffered and reach the file when the buffer is
//     full and at Commit (Close and CloseAll push what is left, but cannot report a failure).
//   - Append creates a missing file; each line or record is in the file when the call returns.
//   - Replace writes a new file beside the named one; Commit flushes it to the disk and renames
//     it over the named file in one step, so the file holds either its old or its whole new
//     content, whatever happens meanwhile. Close, CloseAll, or undoing the step that opened it
//     drop the new file and leave the old content in place.
//
// Every failing call throws DiskFailure. Mark and Undo let the step runner put the channels back
// as they were when a step began before the step is tried again: channels the step opened are
// closed (an Append channel first loses what the step added), records written since are removed
// from the buffer or cut from the file, and readers go back to where they were. So a retried
// step never finds its own channel still open and never writes a line twice.
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace kdl {

struct DiskFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A title line and its data line.
struct TitleRecord {
  std::string title;
  std::string data;
  bool operator==(const TitleRecord&) const = default;
};

enum class OpenMode { Read, Write, Append, Replace };

inline constexpr int ChannelCount = 3;

// Where every channel stood at one moment (see Undo).
struct DiskMark {
  struct Channel {
    unsigned long long opening = 0;  // which opening of the channel, 0 when closed
    long long position = 0;          // read position, or length written so far
  };
  std::array<Channel, ChannelCount + 1> channels{};
};

// The file that a replacement of `name` is written to before it takes the name's place.
std::string ReplacementName(std::string_view name);

class Disk {
 public:
  explicit Disk(FileSystem& files = RealFileSystem());
  ~Disk();
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  // Opens a file of the current directory on a channel (1 to 3) that is not open.
  void Open(int channel, std::string_view name, OpenMode mode);
  bool IsOpen(int channel) const;

  // True when a reading channel has nothing more to read.
  bool AtEnd(int channel);
  // Reads the next line (cut to 255 characters); fails at the end of the file.
  void ReadLine(int channel, std::string& line);
  std::string ReadLine(int channel);
  // Reads a title line and its data line. A file that ends after the title line fails the read,
  // and the channel stays at the start of the record.
  void ReadRecord(int channel, TitleRecord& record);
  TitleRecord ReadRecord(int channel);

  void WriteLine(int channel, std::string_view line);
  void WriteRecord(int channel, std::string_view title, std::string_view data);
  void WriteRecord(int channel, const TitleRecord& record) {
    WriteRecord(channel, record.title, record.data);
  }

  // Finishes a channel: everything written reaches the file (a replacement is flushed to the
  // disk and put in place of the file), then the channel closes. On failure the channel stays
  // open, as it was, so the step can be tried again. Closing a reading channel cannot fail.
  void Commit(int channel);
  // Closes without reporting: buffered lines are pushed if they can be, a replacement that was
  // not committed is dropped. Closing cannot fail.
  void Close(int channel) noexcept;
  void CloseAll() noexcept;

  // Where every channel stands now. Taken before every step, so it is cheap.
  DiskMark Mark() const {
    DiskMark mark;
    for (int n = 1; n <= ChannelCount; ++n) {
      const Channel& c = channels_[n];
      if (c.open) mark.channels[n] = {c.opening, c.Writes() ? c.WrittenLength() : c.ReadPosition()};
    }
    return mark;
  }
  // Puts every channel back as it was at the mark (see the top of this file).
  void Undo(const DiskMark& mark) noexcept;

 private:
  struct Channel {
    bool open = false;
    OpenMode mode = OpenMode::Read;
    int fd = -1;
    std::string name;
    std::string replacement;  // the new file of a Replace channel
    unsigned long long opening = 0;

    // Reading: the bytes [pos, len) of data are the file's bytes from bufferStart + pos on.
    std::unique_ptr<char[]> data;
    size_t pos = 0;
    size_t len = 0;
    long long bufferStart = 0;
    bool fileEnded = false;  // the last read found the end of the file

    // Writing: the file holds `committed` good bytes; `buffer` follows them. After a failed
    // write the file may hold more (dirtyTail) until it is cut back.
    std::string buffer;
    long long committed = 0;
    long long lengthAtOpen = 0;
    bool dirtyTail = false;

    long long ReadPosition() const { return bufferStart + static_cast<long long>(pos); }
    long long WrittenLength() const { return committed + static_cast<long long>(buffer.size()); }
    bool Writes() const { return mode != OpenMode::Read; }
  };

  Channel& Reading(int channel);
  Channel& Writing(int channel);
  Channel& At(int channel);
  bool Fill(Channel& c);
  bool AtEndOf(Channel& c);
  void ReadLineOf(Channel& c, std::string& line);
  void Added(Channel& c, size_t sizeBefore);
  void Push(Channel& c);
  void SeekTo(Channel& c, long long position) noexcept;
  void TrimTo(Channel& c, long long length) noexcept;
  void Drop(Channel& c) noexcept;

  FileSystem& files_;
  std::array<Channel, ChannelCount + 1> channels_;  // [0] is unused
  unsigned long long openings_ = 0;
};

}  // namespace kdl
