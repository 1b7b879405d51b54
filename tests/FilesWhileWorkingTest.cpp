// Long file work keeps the screen shown: the channels call their hook while data moves, so the
// terminal can draw the wait message while a large file is rewritten, not only at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/DeleteTitle.h"
#include "maintenance/LocateTitle.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

// About `megabytes` MB of records with data lines of 200 characters.
std::string LargeFile(int megabytes) {
  std::string bytes;
  const std::string data(200, 'd');
  for (int i = 0; bytes.size() < static_cast<size_t>(megabytes) << 20; ++i) {
    bytes += "TITLE " + std::to_string(i) + "\r\n" + data + "\r\n";
  }
  return bytes;
}

TEST(FilesWhileWorking, HookCalledAsDataMovesNotPerRecord) {
  Harness h;
  h.WriteFile("LIBFIL", LargeFile(4));
  int calls = 0;
  h.disk.WhileWorking([&] { ++calls; });

  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  int records = 0;
  while (!h.disk.AtEnd(1)) {
    h.disk.ReadRecord(1);
    ++records;
  }
  h.disk.Close(1);
  // 4 MB read: once per large read at least, never once per record (there are ~19,000).
  EXPECT_GE(calls, 4);
  EXPECT_LE(calls, 4 * 16 + 1);
  EXPECT_GT(records, 1000 * calls);

  // Small appends: once per 64 KB written, whatever the number of records.
  calls = 0;
  h.disk.Open(2, "CURRFIL", OpenMode::Append);
  for (int i = 0; i < 2000; ++i) h.disk.WriteRecord(2, "T", std::string(62, 'x'));  // 128 KB
  h.disk.Close(2);
  EXPECT_EQ(calls, 2);

  // A replacement is shown once more before it is flushed to the disk, which may take long.
  calls = 0;
  h.disk.Open(3, "LIBFIL", OpenMode::Replace);
  h.disk.WriteRecord(3, "ONE", "one");
  h.disk.Commit(3);
  EXPECT_EQ(calls, 1);
}

// Delete title on a large library: the hook, which the terminal answers by drawing the screen
// when a frame's time has passed, is called over and over while the wait message is on the
// screen, from the start of the rebuild to its end.
TEST(FilesWhileWorking, DeleteOnALargeFileCallsTheHookUnderTheWaitMessage) {
  Harness h;
  h.WriteFile("LIBFIL", Records({{"FIRST", "gone"}}) + LargeFile(3));
  h.program.activeFile = TitleFile::Library;
  h.Type("first").Press(key::Return).Press(key::Esc);
  ASSERT_EQ(h.Run(LocateTitle), std::nullopt);

  const std::string wait = Repeat(' ', 11) + "Please wait.  Deleting title and rebuilding LIBFIL.";
  std::vector<std::string> row8;
  h.disk.WhileWorking([&] { row8.push_back(h.Text(8)); });
  h.Press(key::Space);
  ASSERT_EQ(h.Run(DeleteTitle), std::nullopt);
  // 3 MB read and written twice: a dozen calls, every one under the wait message.
  ASSERT_GE(row8.size(), 8u);
  for (const std::string& text : row8) EXPECT_EQ(text, wait);
  EXPECT_NE(h.Text(8).find("Title deleted."), std::string::npos);
}

}  // namespace
}  // namespace kdl::test
