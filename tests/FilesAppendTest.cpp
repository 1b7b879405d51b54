// Appending to a title file whose last line is unfinished, or that is closed by an end-of-file
// mark: the new records always start on a line of their own, and the file reads back as its old
// records and the new ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/AddNewTitle.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

std::vector<TitleRecord> ReadAll(Disk& disk, const std::string& name) {
  std::vector<TitleRecord> records;
  disk.Open(3, name, OpenMode::Read);
  while (!disk.AtEnd(3)) records.push_back(disk.ReadRecord(3));
  disk.Close(3);
  return records;
}

struct TailCase {
  const char* what;
  std::string before;
  std::string after;  // once "NEW", "new" has been appended
};

TEST(FilesAppend, UnfinishedLastLinesAndClosingMarks) {
  const std::string rec = "A\r\na\r\n";
  const std::vector<TailCase> cases = {
      {"ended by CR LF", rec, rec + "NEW\r\nnew\r\n"},
      {"ended by a lone LF", "A\na\n", "A\na\nNEW\r\nnew\r\n"},
      {"no line end", "A\r\na", rec + "NEW\r\nnew\r\n"},
      {"a CR without its LF", "A\r\na\r", rec + "NEW\r\nnew\r\n"},
      {"closing mark after CR LF", rec + "\x1a", rec + "NEW\r\nnew\r\n"},
      {"closing mark after a bare line", "A\r\na\x1a", rec + "NEW\r\nnew\r\n"},
      {"closing mark after a lone CR", "A\r\na\r\x1a", rec + "NEW\r\nnew\r\n"},
      {"a mark alone", "\x1a", "NEW\r\nnew\r\n"},
      {"empty file", "", "NEW\r\nnew\r\n"},
      {"a mark before the closing one is data", "A\r\n\x1a\x1a", "A\r\n\x1a\r\nNEW\r\nnew\r\n"},
      {"code page 437 last byte", "A\r\n\xdb", "A\r\n\xdb\r\nNEW\r\nnew\r\n"},
  };
  for (const TailCase& c : cases) {
    Harness h;
    h.WriteFile("LIBFIL", c.before);
    const std::vector<TitleRecord> old = ReadAll(h.disk, "LIBFIL");
    h.disk.Open(1, "LIBFIL", OpenMode::Append);
    h.disk.WriteRecord(1, "NEW", "new");
    h.disk.Commit(1);
    EXPECT_EQ(h.ReadFile("LIBFIL"), c.after) << c.what;
    // Read back, the file holds what it held and the new record after it.
    std::vector<TitleRecord> expected = old;
    expected.push_back({"NEW", "new"});
    EXPECT_EQ(ReadAll(h.disk, "LIBFIL"), expected) << c.what;
  }
}

// Nothing appended, or every append taken back by a failure: the file keeps its exact bytes,
// its closing mark and unfinished line included; a second record goes on after the first.
TEST(FilesAppend, FileUntouchedUntilARecordIsWritten) {
  for (const std::string before : {"A\r\na", "A\r\na\x1a", "A\r\na\r\x1a"}) {
    Harness h;
    h.WriteFile("CURRFIL", before);
    h.disk.Open(1, "CURRFIL", OpenMode::Append);
    h.disk.Close(1);
    EXPECT_EQ(h.ReadFile("CURRFIL"), before) << "opened and closed";

    h.disk.Open(1, "CURRFIL", OpenMode::Append);
    const DiskMark mark = h.disk.Mark();
    h.disk.WriteRecord(1, "NEW", " 010800");
    h.disk.Undo(mark);  // as a step that failed after its write
    h.disk.Close(1);
    EXPECT_EQ(h.ReadFile("CURRFIL"), before) << "record taken back";

    h.files.Fail(FileCall::Write, "CURRFIL");
    h.disk.Open(1, "CURRFIL", OpenMode::Append);
    EXPECT_THROW(h.disk.WriteRecord(1, "NEW", " 010800"), DiskFailure);
    h.disk.WriteRecord(1, "NEW", " 010800");  // tried again
    h.disk.WriteLine(1, "SECOND");
    h.disk.WriteLine(1, " 020800");
    h.disk.Close(1);
    EXPECT_EQ(h.ReadFile("CURRFIL"), "A\r\na\r\nNEW\r\n 010800\r\nSECOND\r\n 020800\r\n") << before;
  }
}

// A file this user may write but not read is appended to as it ends.
TEST(FilesAppend, AFileThatMayOnlyBeWritten) {
  Harness h;
  h.WriteFile("LIBFIL", "A\r\na\r\n");
  h.files.Fail(FileCall::Open, "LIBFIL", 1, false, EACCES);  // the opening with read access
  h.disk.Open(1, "LIBFIL", OpenMode::Append);
  h.disk.WriteRecord(1, "NEW", "new");
  h.disk.Close(1);
  EXPECT_EQ(h.ReadFile("LIBFIL"), "A\r\na\r\nNEW\r\nnew\r\n");
}

// The whole road: two titles added to a library whose last line has no line end.
TEST(FilesAppend, AddingTitlesToALibraryWithoutItsLastLineEnd) {
  for (const std::string ending : {"", "\x1a"}) {
    Harness h;
    const std::string old = "THE WOLF MAN\r\nA curse on the fog-bound moors.";
    h.WriteFile("LIBFIL", old + ending);
    h.program.activeFile = TitleFile::Library;
    h.Type("added one").Press(key::Return).Type("notes one").Press(key::Return);
    h.Type("added two").Press(key::Return).Type("notes two").Press(key::Return);
    h.Press(key::Return);
    h.Run(AddNewTitle);
    EXPECT_EQ(h.ReadFile("LIBFIL"),
              old + "\r\nADDED ONE\r\nnotes one\r\nADDED TWO\r\nnotes two\r\n");
    const std::vector<TitleRecord> expected = {{"THE WOLF MAN", "A curse on the fog-bound moors."},
                                               {"ADDED ONE", "notes one"},
                                               {"ADDED TWO", "notes two"}};
    EXPECT_EQ(ReadAll(h.disk, "LIBFIL"), expected);
  }
}

}  // namespace
}  // namespace kdl::test
