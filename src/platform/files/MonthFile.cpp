/*
 * Works out which month CURRFIL belongs to, from the line in MONTH or from a note that a two-file
 * rewrite left behind. Readers and the settling step both parse the note, fingerprint CURRFIL and
 * compare the two; a match makes the note's month count, and otherwise MONTH decides. The state is
 * all on disk, so the order of writes, syncs and removals is what keeps the answer right after an
 * interruption. Settling has to come before anything changes CURRFIL, since a changed file no
 * longer matches its note.
 */
#include "platform/files/MonthFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "base/Tables.h"
#include "platform/files/Disk.h"
#include "platform/files/ReplaceFile.h"

namespace kdl {

namespace {

const std::string MonthName(MonthFileName);
const std::string NoteName(MonthJournalName);
const std::string CurrentName(TitleFileNames[CurrentIndex]);

// MONTH holds eight bytes and a note some forty: anything much longer is neither.
constexpr size_t MonthFileLimit = 64;
constexpr size_t NoteLimit = 256;
// Both FNV-1a constants shape the hash stored in notes on disk: with either changed, a note
// already written would no longer match its CURRFIL and would be dropped.
constexpr std::uint64_t FnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t FnvPrime = 1099511628211ULL;
constexpr std::string_view WhatToWrite = "the month of CURRFIL's date 01 as one line YYYY-MM";

[[noreturn]] void Damaged(const std::string& text) {
  throw MonthFileDamaged(text, false);
}

[[noreturn]] void Unreadable(int error) {
  Damaged("cannot read " + MonthName + ": " + std::strerror(error) +
          (error == EACCES ? "; make it readable (chmod u+r " + MonthName + ")"
                           : "; check the disk, or remove it and write " +
                                 std::string(WhatToWrite) + " into a new one"));
}

// Up to `limit` + 1 bytes of an open file, from its start; -errno on failure.
int ReadStart(FileSystem& files, int fd, std::string& text, size_t limit) {
  // The extra byte lets an overlong file show itself: 65 bytes of MONTH cannot pass for a month,
  // whereas a cut at the limit would hide the excess. The loop is needed because one read may
  // return fewer bytes than asked; 0 means the end of the file.
  text.assign(limit + 1, '\0');
  size_t have = 0;
  while (have < text.size()) {
    const long n =
        files.ReadAt(fd, text.data() + have, text.size() - have, static_cast<long long>(have));
    if (n < 0) return static_cast<int>(n);
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  text.resize(have);
  return 0;
}

// "YYYY-MM" with a line end (LF, CR LF) or none.
std::optional<YearMonth> MonthLine(std::string_view text) {
  // The line feed has to go first, or the CR before it would not be at the end: "2027-02\r\n"
  // becomes "2027-02\r", then "2027-02". Just one line end is taken off, so a second one reaches
  // the parser.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  return ParseYearMonth(text);
}

// MONTH itself: nullopt when there is none (or it is a link to nothing, whose file a write
// makes).
std::optional<YearMonth> ReadMonthItself(FileSystem& files) {
  std::string linkTarget;
  const int link = files.LinkTarget(MonthName, linkTarget);
  if (link == -ENOENT) return std::nullopt;
  // -EINVAL is the answer for a name that is no link, so it is the normal case here. A result of 0
  // is kept for the owner check below.
  if (link < 0 && link != -EINVAL) Unreadable(-link);
  FileStatus status;
  if (const int known = files.Status(MonthName, status); known == -ENOENT) {
    return std::nullopt;
  } else if (known < 0) {
    Unreadable(-known);
  }
  if (link == 0 && status.uid != static_cast<unsigned>(::geteuid())) {
    Damaged(MonthName + " is a symbolic link to a file of another user (" + linkTarget +
            "): remove the link, and write " + std::string(WhatToWrite) +
            " into a file of your own of that name");
  }
  if (status.kind == FileKind::Directory) {
    Damaged(MonthName +
            " is a directory, not the file of CURRFIL's month: move it out of the "
            "way, and write " +
            std::string(WhatToWrite) + " into a file of that name");
  }
  if (status.kind != FileKind::Regular) {
    Damaged(MonthName + " is not a regular file: remove it, and write " + std::string(WhatToWrite) +
            " into a file of that name");
  }
  // O_NONBLOCK keeps the open from hanging should the name have become a FIFO since the status
  // check, and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = files.Open(MonthName, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) Unreadable(-fd);
  std::string text;
  const int read = ReadStart(files, fd, text, MonthFileLimit);
  // Closed before the result is looked at, because Unreadable throws and the descriptor would
  // leak.
  files.Close(fd);
  if (read < 0) Unreadable(-read);
  const std::optional<YearMonth> month = MonthLine(text);
  if (!month) {
    Damaged(MonthName + " does not hold a month: write " + std::string(WhatToWrite) +
            " into it, or remove it if that month is not known");
  }
  if (*month > LastCurrfilMonth) {
    throw MonthFileDamaged(MonthName + " holds " + FormatYearMonth(*month) + ", after " +
                               FormatYearMonth(LastCurrfilMonth) +
                               ", the last month whose dates 01 to 39 KDL can count",
                           true);
  }
  return month;
}

// The note, when there is one: `present` tells whether anything has the name, and the result
// is nullopt for anything that is no whole note (a link, a directory, a note cut short).
std::optional<MonthNote> ReadNote(FileSystem& files, bool& present) {
  std::string linkTarget;
  const int link = files.LinkTarget(NoteName, linkTarget);
  // Errors other than -ENOENT also count as present, so that SettleMonthNote goes on to the
  // removal instead of returning early.
  present = link != -ENOENT;
  if (!present || link == 0) return std::nullopt;
  FileStatus status;
  if (files.Status(NoteName, status) < 0 || status.kind != FileKind::Regular) return std::nullopt;
  // O_NOFOLLOW makes the open fail if a link took the name after the check above.
  const int fd = files.Open(NoteName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0);
  if (fd < 0) return std::nullopt;
  std::string text;
  const int read = ReadStart(files, fd, text, NoteLimit);
  files.Close(fd);
  if (read < 0) return std::nullopt;
  return ParseMonthNote(text);
}

// A CURRFIL that is not a regular file has size -1 and so matches no parsed note, as
// ParseMonthNote refuses negative sizes.
bool Describes(const MonthNote& note, const FileFingerprint& file) {
  return note.size == file.size && note.hash == file.hash;
}

void RemoveNote(FileSystem& files) {
  const int removed = files.Remove(NoteName);
  if (removed < 0 && removed != -ENOENT) {
    throw DiskFailure("cannot remove " + NoteName + ": " + std::strerror(-removed));
  }
  if (removed == 0) {
    if (const int synced = files.SyncDirectory("."); synced < 0) {
      throw DiskFailure("cannot sync the current directory: " +
                        std::string(std::strerror(-synced)));
    }
  }
}

}  // namespace

std::string MonthNoteText(const MonthNote& note) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string hash(16, '0');
  // Fills the digits from the right, four bits at a time: a hash of 0x1f puts f at index 15, 1 at
  // index 14 and leaves zeros before them.
  for (int i = 15, shift = 0; i >= 0; --i, shift += 4) {
    hash[static_cast<size_t>(i)] = Hex[(note.hash >> shift) & 15];
  }
  return FormatYearMonth(note.month) + "\n" + CurrentName + " " + std::to_string(note.size) + " " +
         hash + "\n";
}

std::optional<MonthNote> ParseMonthNote(std::string_view text) {
  const size_t monthEnd = text.find('\n');
  if (monthEnd == std::string_view::npos) return std::nullopt;
  const std::optional<YearMonth> month = ParseYearMonth(text.substr(0, monthEnd));
  if (!month) return std::nullopt;
  std::string_view rest = text.substr(monthEnd + 1);
  const std::string prefix = CurrentName + " ";
  if (!rest.starts_with(prefix) || !rest.ends_with('\n')) return std::nullopt;
  // The prefix ends in a blank and the text in a line feed, so the two cannot overlap and the
  // length cannot wrap below zero. What stays is like "1234 0123456789abcdef".
  rest = rest.substr(prefix.size(), rest.size() - prefix.size() - 1);
  const size_t blank = rest.find(' ');
  if (blank == std::string_view::npos || blank == 0) return std::nullopt;
  const std::string_view size = rest.substr(0, blank);
  const std::string_view hash = rest.substr(blank + 1);
  MonthNote note{*month};
  auto [sizeEnd, sizeError] = std::from_chars(size.data(), size.data() + size.size(), note.size);
  // The end pointer catches trailing characters such as "12x", the error code catches overflow,
  // and the sign is checked because from_chars accepts a minus.
  if (sizeError != std::errc{} || sizeEnd != size.data() + size.size() || note.size < 0) {
    return std::nullopt;
  }
  if (hash.size() != 16) return std::nullopt;
  // Capitals are refused here since from_chars would take them. Sixteen hex digits fill 64 bits
  // exactly, so the conversion below cannot overflow.
  for (char c : hash) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  (void)std::from_chars(hash.data(), hash.data() + hash.size(), note.hash, 16);
  return note;
}

FileFingerprint FingerprintOf(FileSystem& files, const std::string& path) {
  FileFingerprint result{0, FnvOffset};
  FileStatus status;
  if (const int known = files.Status(path, status); known == -ENOENT) {
    return result;
  } else if (known < 0) {
    throw DiskFailure("cannot read " + path + ": " + std::strerror(-known));
  }
  if (status.kind != FileKind::Regular) return {-1, 0};
  const int fd = files.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
  // A file that vanished after the status check counts as missing, which gives the same
  // fingerprint as an empty one.
  if (fd == -ENOENT) return result;
  if (fd < 0) throw DiskFailure("cannot read " + path + ": " + std::strerror(-fd));
  std::vector<char> piece(64 * 1024);
  for (;;) {
    // The running size is also the read offset, so the size returned is the number of bytes
    // hashed, not what the status reported.
    const long n = files.ReadAt(fd, piece.data(), piece.size(), result.size);
    if (n < 0) {
      files.Close(fd);
      throw DiskFailure("cannot read " + path + ": " + std::strerror(static_cast<int>(-n)));
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i) {
      // The cast stops bytes from 0x80 up being sign-extended where char is signed, which would
      // flip the hash's upper bits. The multiplication wraps modulo 2^64 by design.
      result.hash ^= static_cast<unsigned char>(piece[static_cast<size_t>(i)]);
      result.hash *= FnvPrime;
    }
    result.size += n;
  }
  files.Close(fd);
  return result;
}

CurrfilMonth ReadCurrfilMonth(FileSystem& files) {
  bool present = false;
  if (const std::optional<MonthNote> note = ReadNote(files, present)) {
    // When the note matches, MONTH is not even opened, so a damaged MONTH does not stop a reader
    // here.
    if (Describes(*note, FingerprintOf(files, CurrentName))) return {note->month, true};
  }
  return {ReadMonthItself(files), false};
}

void SettleMonthNote(FileSystem& files) {
  bool present = false;
  const std::optional<MonthNote> note = ReadNote(files, present);
  if (!present) return;
  if (note && Describes(*note, FingerprintOf(files, CurrentName))) {
    (void)ReadMonthItself(files);  // a damaged MONTH is not written over unseen
    // MONTH is written before the note is removed below. If this throws or the program is killed
    // in between, the note is still there and the next call repeats the work.
    WriteMonthFile(files, note->month);
  }
  RemoveNote(files);
}

void WriteMonthFile(FileSystem& files, YearMonth month) {
  try {
    // A file of its own name beside MONTH (or beside the file its links lead to), put in place
    // in one step.
    FileReplacement file(files, MonthName, Replacing::OutputFile);
    file.Write(FormatYearMonth(month) + "\n");
    file.Commit();
    // The rename is to last before anything that follows it does (the note's removal).
    const std::string& target = file.Target();
    // MONTH may be a link, so the directory is that of the file replaced: "MONTH" gives ".",
    // "/MONTH" gives "/", "/a/b/MONTH" gives "/a/b". Commit syncs it too but ignores a failure;
    // here a failure must throw, so that callers keep the note.
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : target.substr(0, slash);
    if (const int synced = files.SyncDirectory(dir); synced < 0) {
      throw DiskFailure("cannot sync the directory of " + MonthName + ": " +
                        std::strerror(-synced));
    }
  } catch (const ReplaceFailure& failure) {
    throw DiskFailure(failure.what());
  }
}

void ForgetCurrfilMonth(FileSystem& files) {
  const int removed = files.Remove(MonthName);
  // A missing MONTH is no failure: the note must still go, and a call that failed halfway can be
  // repeated.
  if (removed < 0 && removed != -ENOENT) {
    throw DiskFailure("cannot remove " + MonthName + ": " + std::strerror(-removed));
  }
  if (removed == 0) {
    if (const int synced = files.SyncDirectory("."); synced < 0) {
      throw DiskFailure("cannot sync the current directory: " +
                        std::string(std::strerror(-synced)));
    }
  }
  RemoveNote(files);
}

}  // namespace kdl
