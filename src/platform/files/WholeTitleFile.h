// A title file read or replaced whole, for the subcommands that work without the screen: the
// same channels, record format and atomic replacement as every rewrite of the screens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/Disk.h"

namespace kdl {

// Every record of the file, in order; a missing file holds none. Lines are cut to 255
// characters or held whole, as `length` asks (whole where the records are written back).
// Throws DiskFailure.
std::vector<TitleRecord> ReadTitleFile(Disk& disk, std::string_view name, LineLength length,
                                       int channel = 1);

// Replaces the file with these records (each line followed by CR LF) in one step (written beside
// it, then put in its place): the file holds either its old or its whole new content. Returns
// how many other names (hard links) the file had, which keep the old content (for a warning:
// OtherNamesWarning). Throws DiskFailure, leaving the file as it was.
unsigned long ReplaceTitleFile(Disk& disk, std::string_view name,
                               const std::vector<TitleRecord>& records, int channel = 1);

// A title file as it was read, for a replacement that keeps the bytes of what it does not change.
struct TitleFileContent {
  std::vector<TitleRecord> records;  // held whole
  std::vector<std::string> bytes;    // each record as the file holds it, its line ends included
  std::string tail;                  // after the last record: an end-of-file mark, or nothing
};

// Every record of the file (a missing file holds none), with its bytes. Throws DiskFailure.
TitleFileContent ReadTitleFileContent(Disk& disk, std::string_view name, int channel = 1);

// Replaces the file, as ReplaceTitleFile does, with `records`: those that stand where they stood
// in `old`, unchanged, keep their bytes (their line ends, LF alone or none, included); the others
// are written with CR LF. An old last record without a line end gets one when records follow
// it, and the old tail (an end-of-file mark) ends the new file. Returns how many other names the
// file had, as ReplaceTitleFile does. Throws DiskFailure.
unsigned long ReplaceTitleFileKeeping(Disk& disk, std::string_view name,
                                      const TitleFileContent& old,
                                      const std::vector<TitleRecord>& records, int channel = 1);

// The records written to an open writing channel as ReplaceTitleFileKeeping writes them, the
// old tail last; for a replacement committed with another file (platform/files/MonthPair.h).
void WriteRecordsKeeping(Disk& disk, int channel, const TitleFileContent& old,
                         const std::vector<TitleRecord>& records);

}  // namespace kdl
