// The title files' channels: numbered 1 to 3, each open on one file at a time, and the one
// record format of CURRFIL, LIBFIL and WFL (a title line and a data line, each ended by CR LF).
//
// Reading: a line ends at LF, a CR just before it is dropped; the end of the file ends a last
// line that has no line end, and an end-of-file mark (26) as the file's last byte is not data.
// A line longer than 255 characters is handed out cut to its first 255 (the rest is passed
// over, so memory stays bounded), unless the whole line is asked for. Bytes are code page 437
// and are kept exactly as they are. Reads go through a large buffer. A file is opened without
// waiting: a title file that is not a regular file (a FIFO, a terminal, a device) is read as far
// as it can be read without waiting, and holds nothing more once it would make the program wait.
//
// Copying: CopyRecord writes the record last read from a channel to another channel whole,
// whatever the length of its lines: the part beyond what was handed out is read again from the
// file in pieces. So a rewrite keeps the records it does not change as they were.
//
// Writing: every line is written followed by CR LF. A record's two lines always go together:
// WriteRecord adds both or, when it fails, neither, so a file never holds half a record.
//   - Write makes the file afresh, readable by its owner alone, and never through a symbolic
//     link: what stands under the name (a leftover file, or a link that anyone who may write
//     the directory could plant) is removed first. It is used for the work file. Lines are
//     buffered and reach the file when the buffer is full and at Commit (Close and CloseAll
//     push what is left, but cannot report a failure).
//   - Append creates a missing file; each line or record is in the file when the call returns.
//     The first record written ends an unfinished last line first (CR LF after a bare line,
//     the LF after a lone CR), and takes the place of an end-of-file mark that closes the
//     file; so the file reads back as its old records and the new ones. When nothing is
//     written, the file is left exactly as it was. Only a regular file is appended to.
//   - Replace writes the file anew through the one file replacement (ReplaceFile.h): a new file
//     NAME.new beside the file that the name's links lead to, with its owner, group and
//     permissions; Commit flushes it to the disk and renames it over that file in one step, so
//     the file holds either its old or its whole new content, whatever happens meanwhile. A file
//     that this user may not write, or that is not a regular file, is not replaced. Close,
//     CloseAll, or undoing the step that opened it drop the new file and leave the old content
//     in place.
// The work file (WFL) is never opened through a symbolic link, whatever the mode.
//
// While data moves the channels call the hook given to WhileWorking (at most once per 64 KB read
// or written, and once per megabyte read), and before a file is flushed to the disk,
// so that a long rewrite still shows the screen. The hook reads the clock; the channels never do.
//
// Every failing call throws DiskFailure. An ending signal (base/EndSignal.h) that interrupts a
// call, or that has come while a file is read, ends the program instead (ProgramEnd, 128 + N).
// Mark and Undo let the step runner put the channels back as they were when a step began before
// the step is tried again: channels the step opened are closed (an Append channel first loses
// what the step added), records written since are removed from the buffer or cut from the file,
// and readers go back to where they were. So a retried step never finds its own channel still
// open and never writes a line twice.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files/FileSystem.h"
#include "platform/files/ReplaceFile.h"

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

// Which records a read hands out the data line of, by their title line as handed out. A record
// refused comes back with an empty data line: it is read past all the same, and CopyRecord
// still copies it whole. A reader that looks at few of many records so copies few data lines.
// The test is asked once for every record read, when its title line is in; it is held by
// reference and must outlive the filter.
class DataFilter {
 public:
  DataFilter() = default;  // every data line
  template <class Wanted>
  explicit DataFilter(const Wanted& wanted)
      : test_(&wanted), call_([](const void* test, std::string_view title) {
          return static_cast<bool>((*static_cast<const Wanted*>(test))(title));
        }) {}
  bool Wants(std::string_view title) const { return call_ == nullptr || call_(test_, title); }

 private:
  const void* test_ = nullptr;
  bool (*call_)(const void*, std::string_view) = nullptr;
};

// How much of a long line a read hands out.
enum class LineLength {
  Cut,    // the first 255 characters, as every screen and the printer use them
  Whole,  // all of it (held in memory)
};

inline constexpr int ChannelCount = 3;

// Where every channel stood at one moment (see Undo).
struct DiskMark {
  struct Channel {
    unsigned long long opening = 0;  // which opening of the channel, 0 when closed
    long long position = 0;          // read position, or length written so far
  };
  std::array<Channel, ChannelCount + 1> channels{};
};

// Where a record read from a channel stands in its file: its two lines (without their line
// ends), on one opening of the channel (see Disk::PlaceOfRecord).
struct RecordPlace {
  unsigned long long opening = 0;
  long long titleOffset = 0;
  long long titleLength = 0;
  long long dataOffset = 0;
  long long dataLength = 0;
};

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
  // Reads a title line and its data line (the data line only where `filter` wants it). A file
  // that ends after the title line fails the read, and the channel stays at the start of the
  // record.
  void ReadRecord(int channel, TitleRecord& record, LineLength length = LineLength::Cut,
                  const DataFilter& filter = {});
  TitleRecord ReadRecord(int channel, LineLength length = LineLength::Cut);
  // Passes over the records that stand whole in the read buffer and whose title lines (as a
  // cut read hands them out) `wanted` refuses: up to the first record it wants, which stays
  // unread (so its read asks again), or the first not yet whole in the buffer. Never reads the
  // file and never fails; CopyRecord then copies the last record passed. Returns how many
  // records it passed. A reader that looks at few of many records so takes a step for few.
  size_t PassRecords(int channel, const DataFilter& wanted);
  // Writes the record last read from channel `from` to channel `to`, both lines whole as they
  // stand in the file. `record` is that record as it was read (its lines may have been cut
  // shorter since); what it lacks is read again from the file. Fails when `from` has not just
  // read a record.
  void CopyRecord(int from, int to, const TitleRecord& record);
  // Where the record last read from a channel stands, so that a reader that holds many records
  // cut short (the alphabetizer) can copy each one whole later, or compare its title whole,
  // while the channel stays open. Fails when the channel has not just read a record.
  RecordPlace PlaceOfRecord(int channel);
  // CopyRecord for a record read earlier on this opening of `from`, at `place`; `record` is
  // that record as it was read. Fails when `from` was opened again since.
  void CopyRecordAt(int from, const RecordPlace& place, int to, const TitleRecord& record);
  // Compares the title lines of two records of the file open on `channel` at their places, in
  // character-code order, a line that begins a longer one first: negative, 0 or positive. The
  // lines are read from the file a piece at a time, so their length does not matter.
  int CompareTitlesAt(int channel, const RecordPlace& a, const RecordPlace& b);

  // Writes the line followed by `end` (CR LF; empty to write bytes as they stand).
  void WriteLine(int channel, std::string_view line, std::string_view end = "\r\n");
  void WriteRecord(int channel, std::string_view title, std::string_view data);
  void WriteRecord(int channel, const TitleRecord& record) {
    WriteRecord(channel, record.title, record.data);
  }

  // Finishes a channel: everything written reaches the file (a replacement is flushed to the
  // disk and put in place of the file), then the channel closes. On failure the channel stays
  // open, as it was, so the step can be tried again. Closing a reading channel cannot fail.
  void Commit(int channel);
  // Everything written to a writing channel reaches the disk (fsync), and the channel stays
  // open; a replacement is not put in place yet. So several replacements can be made one
  // commit: Flush each, then Commit each in order (a Commit after a Flush only renames, unless
  // more was written).
  void Flush(int channel);
  // How many other names (hard links) the file that a Replace channel replaces has: they keep
  // its old contents. 0 for any other channel.
  unsigned long OtherNames(int channel) const;
  // The file that an open Replace channel replaces (its links followed), and the new file
  // beside it that takes its place at Commit.
  const std::string& ReplacedFile(int channel) { return Writing(channel).replacement->Target(); }
  const std::string& ReplacementFile(int channel) {
    return Writing(channel).replacement->Temporary();
  }
  // Closes without reporting: buffered lines are pushed if they can be, a replacement that was
  // not committed is dropped. Closing cannot fail.
  void Close(int channel) noexcept;
  void CloseAll() noexcept;

  // The file system underneath.
  FileSystem& Files() const { return files_; }

  // Called while data moves (see the top of this file); the hook must not throw.
  void WhileWorking(std::function<void()> hook) { whileWorking_ = std::move(hook); }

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
    std::string name;                              // as the caller named it, for messages
    std::unique_ptr<FileReplacement> replacement;  // of a Replace channel
    bool synced = false;                           // a replacement's bytes are all on the disk
    unsigned long long opening = 0;

    // Where the lines of the record last read stand in the file (their bytes without the line
    // end), for CopyRecord. recordRead is false until a record has been read since the opening.
    struct Span {
      long long offset = 0;
      long long length = 0;
    };
    Span titleSpan, dataSpan, lastLine;
    bool recordRead = false;

    // Reading: the bytes [pos, len) of data are the file's bytes from bufferStart + pos on.
    // The buffer starts on a page: the kernel copies into a misaligned one at half the speed.
    struct FreePages {
      void operator()(char* p) const { ::operator delete[](p, std::align_val_t{4096}); }
    };
    std::unique_ptr<char[], FreePages> data;
    size_t pos = 0;
    size_t len = 0;
    long long bufferStart = 0;
    bool fileEnded = false;    // the last read found the end of the file
    long long unreported = 0;  // read since the hook last heard of it
    bool stream = false;       // not a regular file: read where it stands, never waited for
    long long streamed = 0;    // the bytes read from it so far

    // Writing: the file holds `committed` good bytes; `buffer` follows them. After a failed
    // write the file may hold more (dirtyTail) until it is cut back.
    std::string buffer;
    long long committed = 0;
    long long lengthAtOpen = 0;
    bool dirtyTail = false;

    // Append: what the first record written is preceded by to end an unfinished last line, and
    // whether an end-of-file mark closed the file at lengthAtOpen (the new records start where
    // it stood; it is put back when they are all taken out again).
    std::string lineEndFix;
    bool closingMark = false;

    // A fresh state for the next opening, with the buffers' memory kept.
    void Renew();
    long long ReadPosition() const { return bufferStart + static_cast<long long>(pos); }
    long long WrittenLength() const { return committed + static_cast<long long>(buffer.size()); }
    bool Writes() const { return mode != OpenMode::Read; }
  };

  void OpenToRead(Channel& c);
  void OpenToWrite(Channel& c);
  void OpenToAppend(Channel& c);
  void OpenToReplace(Channel& c);
  void SyncReplacement(Channel& c);
  // Shared by the Disk's two files.
  static constexpr size_t ReadBlock = 128 * 1024;  // as much as cat reads at a time
  static constexpr size_t WriteBlock = 1 << 20;
  static constexpr char EndOfFileMark = 26;
  [[noreturn]] static void Fail(std::string_view what, std::string_view name, int error);
  [[noreturn]] static void Fail(const ReplaceFailure& failure);

  Channel& Reading(int channel);
  Channel& Writing(int channel);
  Channel& At(int channel);
  bool Fill(Channel& c);
  bool AtEndOf(Channel& c);
  void ReadLineOf(Channel& c, std::string& line, size_t limit);
  struct WholeRecord {
    const char* titleEnd = nullptr;  // the LF of the title line
    const char* dataEnd = nullptr;   // the LF of the data line; null when not in the buffer
  };
  static WholeRecord WholeRecordAt(const Channel& c, const char* title);
  static Channel::Span SpanOf(const Channel& c, const char* from, const char* lf);
  static Channel::Span TakeLine(const Channel& c, const char* from, const char* lf,
                                std::string& line, size_t limit);
  void StartAppend(Channel& c);
  void AppendWhole(Channel& from, Channel& to, std::string_view read, Channel::Span span);
  void Added(Channel& c, size_t sizeBefore);
  void Moved(long long bytes);
  void Push(Channel& c);
  Channel& Holding(int channel, const RecordPlace& place);
  void SeekTo(Channel& c, long long position) noexcept;
  void TrimTo(Channel& c, long long length) noexcept;
  void Drop(Channel& c) noexcept;
  void PutBackMark(Channel& c) noexcept;

  FileSystem& files_;
  std::array<Channel, ChannelCount + 1> channels_;  // [0] is unused
  unsigned long long openings_ = 0;
  std::function<void()> whileWorking_;
  long long movedSinceHook_ = 0;
};

}  // namespace kdl
