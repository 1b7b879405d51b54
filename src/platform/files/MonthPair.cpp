#include "platform/files/MonthPair.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "base/Tables.h"
#include "platform/files/MonthFile.h"
#include "platform/files/ReplaceFile.h"

namespace kdl {

namespace {

const std::string CurrentName(TitleFileNames[CurrentIndex]);
const std::string NoteName(MonthJournalName);

[[noreturn]] void Fail(const std::string& what, const std::string& name, int error) {
  throw DiskFailure("cannot " + what + " " + name + ": " + std::strerror(error));
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectoryOf(FileSystem& files, const std::string& path) {
  const std::string dir = DirectoryOf(path);
  if (const int synced = files.SyncDirectory(dir); synced < 0) {
    Fail("sync the directory", dir == "." ? "of " + path : dir, -synced);
  }
}

// Step 2: the note, written straight (a note cut short is no note) and synced, and the
// directory that holds its name.
void WriteNote(FileSystem& files, const MonthNote& note) {
  (void)files.Remove(NoteName);  // left over from a commit that was cut short
  const int fd = files.Open(NoteName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) Fail("write", NoteName, -fd);
  const std::string text = MonthNoteText(note);
  int error = 0;
  size_t done = 0;
  while (error == 0 && done < text.size()) {
    const long n =
        files.WriteAt(fd, text.data() + done, text.size() - done, static_cast<long long>(done));
    if (n <= 0) error = n < 0 ? static_cast<int>(-n) : ENOSPC;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (error == 0) {
    if (const int synced = files.Sync(fd); synced < 0) error = -synced;
  }
  files.Close(fd);
  if (error == 0) {
    if (const int synced = files.SyncDirectory("."); synced < 0) error = -synced;
  }
  if (error != 0) {
    (void)files.Remove(NoteName);
    Fail("write", NoteName, error);
  }
}

}  // namespace

PairCommitted CommitCurrfilAndMonth(Disk& disk, const TitleFileContent& old,
                                    const std::vector<TitleRecord>& records, YearMonth month,
                                    int channel) {
  FileSystem& files = disk.Files();
  disk.Open(channel, CurrentName, OpenMode::Replace);
  const std::string replaced = disk.ReplacedFile(channel);
  PairCommitted done;
  bool noted = false;
  try {
    done.otherNames = disk.OtherNames(channel);
    WriteRecordsKeeping(disk, channel, old, records);
    disk.Flush(channel);
    const FileFingerprint made = FingerprintOf(files, disk.ReplacementFile(channel));
    WriteNote(files, {month, made.size, made.hash});
    noted = true;
    disk.Commit(channel);
  } catch (const DiskFailure&) {
    disk.Close(channel);  // drops CURRFIL.new: the old CURRFIL stays
    if (noted) (void)files.Remove(NoteName);
    throw;
  }
  // CURRFIL is the new one; the note holds its month until MONTH does.
  try {
    SyncDirectoryOf(files, replaced);
    WriteMonthFile(files, month);
    if (const int removed = files.Remove(NoteName); removed < 0) Fail("remove", NoteName, -removed);
    // Should the removal not last, the note comes back describing CURRFIL as it is, and only
    // says again what MONTH says.
    (void)files.SyncDirectory(".");
  } catch (const DiskFailure& failure) {
    done.monthPending = true;
    done.failure = failure.what();
  }
  return done;
}

void KeepCurrfilBackup(FileSystem& files) {
  const std::string backup(CurrentBackupName);
  FileStatus status;
  if (const int known = files.Status(CurrentName, status); known == -ENOENT) {
    return;
  } else if (known < 0) {
    Fail("read", CurrentName, -known);
  }
  const int fd = files.Open(CurrentName, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) Fail("read", CurrentName, -fd);
  try {
    FileReplacement copy(files, backup, Replacing::OutputFile);
    if (!copy.Straight()) {
      // CURRFIL's owner and group as far as they may be set (the group alone else), and its
      // permissions.
      if (files.SetOwner(copy.Descriptor(), status.uid, status.gid) != 0) {
        (void)files.SetOwner(copy.Descriptor(), FileSystem::KeepId, status.gid);
      }
      if (const int set = files.SetPermissions(copy.Descriptor(), status.mode & 07777u); set < 0) {
        Fail("write", backup, -set);
      }
    }
    std::string piece(64 * 1024, '\0');
    for (long long at = 0;;) {
      const long n = files.ReadAt(fd, piece.data(), piece.size(), at);
      if (n < 0) Fail("read", CurrentName, static_cast<int>(-n));
      if (n == 0) break;
      copy.Write(std::string_view(piece).substr(0, static_cast<size_t>(n)));
      at += n;
    }
    copy.Commit();
  } catch (const ReplaceFailure& failure) {
    (void)files.Close(fd);
    throw DiskFailure(failure.what());
  } catch (...) {
    (void)files.Close(fd);
    throw;
  }
  (void)files.Close(fd);
}

}  // namespace kdl
