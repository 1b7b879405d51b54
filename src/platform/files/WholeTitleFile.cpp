#include "platform/files/WholeTitleFile.h"

#include <string>

#include "platform/files/InputFile.h"

namespace kdl {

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

unsigned long ReplaceTitleFile(Disk& disk, std::string_view name,
                               const std::vector<TitleRecord>& records, int channel) {
  disk.Open(channel, name, OpenMode::Replace);
  try {
    const unsigned long otherNames = disk.OtherNames(channel);
    for (const TitleRecord& r : records) disk.WriteRecord(channel, r);
    disk.Commit(channel);
    return otherNames;
  } catch (...) {
    disk.Close(channel);  // drops the new file: the old one stays
    throw;
  }
}

}  // namespace kdl
