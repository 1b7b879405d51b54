/*
 * Reads title files through a disk channel and replaces them whole, either with every record
 * written anew or with the bytes of unchanged records kept. For the second way,
 * ReadTitleFileContent notes the channel position around each record, reads the file again as raw
 * bytes and cuts these at the noted positions. WriteRecordsKeeping later compares new and old
 * records by index to choose between those bytes and a fresh record. Channels are closed when
 * reading or writing throws, so the caller can use the number again.
 */
#include "platform/files/WholeTitleFile.h"

#include <fcntl.h>

#include <cstring>
#include <string>

#include "platform/files/InputFile.h"

namespace kdl {
namespace {

constexpr char EndOfFileMark = 26;

// Takes the negative error number that the file system calls return and turns its sign for
// strerror.
[[noreturn]] void CannotRead(std::string_view name, long error) {
  throw DiskFailure("cannot read " + std::string(name) + ": " +
                    std::strerror(static_cast<int>(-error)));
}

// The file's bytes, read through the disk's file system. The open never waits (a FIFO with no
// writer would hold it for ever): a file that is not a regular file has no bytes to keep.
std::string FileBytes(Disk& disk, std::string_view name) {
  FileSystem& files = disk.Files();
  const int fd = files.Open(std::string(name), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) CannotRead(name, fd);
  FileStatus status;
  if (const int error = files.StatusOf(fd, status); error < 0) {
    files.Close(fd);
    CannotRead(name, error);
  }
  if (status.kind != FileKind::Regular) {
    files.Close(fd);
    // ReadTitleFileContent accepts these empty bytes only if the channel, too, ended at position
    // 0.
    return {};
  }
  // O_NONBLOCK was wanted for the open alone; the reads below are to wait for their data.
  if (const int error = files.MakeBlocking(fd); error < 0) {
    files.Close(fd);
    CannotRead(name, error);
  }
  std::string bytes;
  const long long size = files.Size(fd);
  if (size < 0) {
    files.Close(fd);
    CannotRead(name, size);
  }
  bytes.resize(static_cast<size_t>(size));
  size_t got = 0;
  while (got < bytes.size()) {
    const long n =
        files.ReadAt(fd, bytes.data() + got, bytes.size() - got, static_cast<long long>(got));
    if (n < 0) {
      files.Close(fd);
      CannotRead(name, n);
    }
    // The file became shorter after its size was taken; the string is cut to what was read.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  files.Close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::vector<TitleRecord> ReadTitleFile(Disk& disk, std::string_view name, LineLength length,
                                       int channel) {
  std::vector<TitleRecord> records;
  if (!FileExists(std::string(name))) return records;
  disk.Open(channel, name, OpenMode::Read);
  try {
    while (!disk.AtEnd(channel)) records.push_back(disk.ReadRecord(channel, length));
  } catch (...) {
    disk.Close(channel);
    throw;
  }
  disk.Close(channel);
  return records;
}

TitleFileContent ReadTitleFileContent(Disk& disk, std::string_view name, int channel) {
  TitleFileContent content;
  if (!FileExists(std::string(name))) return content;
  std::vector<long long> starts;
  disk.Open(channel, name, OpenMode::Read);
  try {
    while (!disk.AtEnd(channel)) {
      starts.push_back(disk.Mark().channels[static_cast<size_t>(channel)].position);
      content.records.push_back(disk.ReadRecord(channel, LineLength::Whole));
    }
    // One start more than there are records, so that the last record has an end as well: lines AB
    // CR LF and C give 0, 4 and 5.
    starts.push_back(disk.Mark().channels[static_cast<size_t>(channel)].position);
  } catch (...) {
    disk.Close(channel);
    throw;
  }
  disk.Close(channel);
  const std::string bytes = FileBytes(disk, name);
  const size_t end = static_cast<size_t>(starts.back());
  // One byte beyond the last record is allowed and becomes the tail. With an end of 10, sizes 10
  // and 11 pass, while 9 and 12 mean that the two readings do not match.
  if (bytes.size() < end || bytes.size() > end + 1) {
    throw DiskFailure("cannot read " + std::string(name) + ": it changed while it was read");
  }
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    const size_t from = static_cast<size_t>(starts[i]);
    content.bytes.push_back(bytes.substr(from, static_cast<size_t>(starts[i + 1]) - from));
  }
  content.tail = bytes.substr(end);
  // A mark at the end of a last line without a line end was read with that line.
  if (content.tail.empty() && !content.bytes.empty() && !content.bytes.back().empty() &&
      content.bytes.back().back() == EndOfFileMark) {
    // Moved to the tail, the mark is written after all records; left in the line, it would stand
    // in the middle of the file once records are added behind it.
    content.bytes.back().pop_back();
    content.tail = std::string(1, EndOfFileMark);
  }
  return content;
}

unsigned long ReplaceTitleFileKeeping(Disk& disk, std::string_view name,
                                      const TitleFileContent& old,
                                      const std::vector<TitleRecord>& records, int channel) {
  disk.Open(channel, name, OpenMode::Replace);
  try {
    const unsigned long otherNames = disk.OtherNames(channel);
    WriteRecordsKeeping(disk, channel, old, records);
    disk.Commit(channel);
    return otherNames;
  } catch (...) {
    disk.Close(channel);  // drops the new file: the old one stays
    throw;
  }
}

void WriteRecordsKeeping(Disk& disk, int channel, const TitleFileContent& old,
                         const std::vector<TitleRecord>& records) {
  for (size_t i = 0; i < records.size(); ++i) {
    // Records are matched by position, not searched for: one inserted at the front shifts those
    // behind it, and each that now differs from the old record at its index is written anew.
    if (i >= old.records.size() || !(records[i] == old.records[i])) {
      disk.WriteRecord(channel, records[i]);
      continue;
    }
    // Relies on old.bytes having an entry for each of old.records, as ReadTitleFileContent leaves
    // them.
    const std::string& bytes = old.bytes[i];
    disk.WriteLine(channel, bytes, "");
    if (i + 1 < records.size() && !bytes.empty() && bytes.back() != '\n') {
      // Completes the line end before the next record, which would otherwise join this line: a
      // last line C gets CR LF, while C with a CR already gets only the LF.
      disk.WriteLine(channel, bytes.back() == '\r' ? "\n" : "\r\n", "");
    }
  }
  if (!old.tail.empty()) disk.WriteLine(channel, old.tail, "");
}

unsigned long ReplaceTitleFile(Disk& disk, std::string_view name,
                               const std::vector<TitleRecord>& records, int channel) {
  disk.Open(channel, name, OpenMode::Replace);
  try {
    const unsigned long otherNames = disk.OtherNames(channel);
    // Nothing of the old file is consulted, so its line ends and its end-of-file mark are not
    // carried over.
    for (const TitleRecord& r : records) disk.WriteRecord(channel, r);
    disk.Commit(channel);
    return otherNames;
  } catch (...) {
    disk.Close(channel);  // drops the new file: the old one stays
    throw;
  }
}

}  // namespace kdl
