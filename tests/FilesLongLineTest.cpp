// Lines over 255 characters, as another editor or program may write them: every rewrite keeps
// the records it does not change whole, whatever their length; only what is shown is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/Alphabetize.h"
#include "maintenance/DeleteTitle.h"
#include "maintenance/LocateTitle.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

using Recs = std::vector<std::pair<std::string, std::string>>;

// A line of n characters that shows where it was cut: its characters run through the alphabet.
std::string LongLine(size_t n, char first = 'a') {
  std::string line(n, ' ');
  for (size_t i = 0; i < n; ++i) line[i] = static_cast<char>(first + i % 26);
  return line;
}

struct Edit : Harness {
  Edit(const std::string& file, const Recs& records) {
    program.activeFile = file == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    program.currentMenu = Menu::Edit;
    program.currentItem = 1;
    WriteFile(file, Records(records));
  }
  // Locate title with the term, going on past `skip` matches and keeping the next one; then
  // Delete title.
  void LocateAndDelete(const std::string& term, int skip) {
    Type(term).Press(key::Return);
    for (int i = 0; i < skip; ++i) Press(key::Return);
    Press(key::Esc);
    ASSERT_EQ(Run(LocateTitle), std::nullopt);
    ASSERT_TRUE(program.titleLocated);
    Press(key::Space);
    ASSERT_EQ(Run(DeleteTitle), std::nullopt);
  }
};

TEST(FilesLongLines, RewritesKeepLinesTheyDoNotChange) {
  // 400 characters; more than a piece of the copy (64 KB); more than the read buffer and the
  // write buffer (1 MB each).
  for (size_t n : {size_t{400}, size_t{100'000}, size_t{2'500'000}}) {
    const std::string longTitle = "LONG " + LongLine(n / 2, 'A');
    const std::string longData = LongLine(n);
    const Recs records = {{longTitle, "short"},
                          {"OTHER", "x"},
                          {"MATCH ONE", longData},
                          {"MATCH TWO", "y"},
                          {"ZEBRA", longData + "!"}};
    const std::string what = std::to_string(n) + " characters: ";

    {  // Delete of another record: the rebuild copies the rest whole.
      Edit h("LIBFIL", records);
      h.LocateAndDelete("other", 0);
      EXPECT_TRUE(h.ReadFile("LIBFIL") == Records({records[0], records[2], records[3], records[4]}))
          << what << "delete";
    }
    {  // Locate passes a long record that matches and is shown cut; it goes to WFL whole.
      Edit h("LIBFIL", records);
      h.LocateAndDelete("match", 1);
      EXPECT_TRUE(h.ReadFile("LIBFIL") == Records({records[0], records[1], records[2], records[4]}))
          << what << "locate, shown record passed";
    }
    for (const std::string file : {"LIBFIL", "CURRFIL"}) {  // Alphabetize
      Edit h(file, {records[4], records[2], records[0], records[1]});
      h.Press(key::Space);
      h.Run(AlphabetizeFile);
      EXPECT_TRUE(h.ReadFile(file) == Records({records[0], records[2], records[1], records[4]}))
          << what << "alphabetize " << file;
    }
  }
}

// The disk fills in the middle of a long line that is being copied to WFL: the part written is
// taken back, and after Return the record is there once, whole.
TEST(FilesLongLines, DiskFullInTheMiddleOfALongLineThenReturn) {
  const std::string longData = LongLine(2'500'000);
  const Recs records = {{"GONE", "x"}, {"KEPT", longData}, {"LAST", "z"}};
  Edit h("LIBFIL", records);
  h.Type("gone").Press(key::Return).Press(key::Esc);
  ASSERT_EQ(h.Run(LocateTitle), std::nullopt);
  h.files.LimitSize("WFL", 1'500'000);
  int prompts = 0;
  h.console.onWait = [&](int) {
    if (h.Text(25).rfind("Problem with WFL.", 0) == 0) {
      ++prompts;
      h.files.Release();
    }
  };
  h.Press(key::Return).Press(key::Space);
  ASSERT_EQ(h.Run(DeleteTitle), std::nullopt);
  EXPECT_EQ(prompts, 1);
  const std::string after = Records({records[1], records[2]});
  EXPECT_TRUE(h.ReadFile("LIBFIL") == after);
  EXPECT_TRUE(h.ReadFile("WFL") == after);
}

// Copying needs the record just read: anything else is refused, not guessed.
TEST(FilesLongLines, CopyRecordNeedsTheRecordJustRead) {
  Harness h;
  h.WriteFile("LIBFIL", Records({{"A", "a"}}));
  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  h.disk.Open(2, "WFL", OpenMode::Write);
  EXPECT_THROW(h.disk.CopyRecord(1, 2, TitleRecord{"A", "a"}), DiskFailure);
  TitleRecord record = h.disk.ReadRecord(1);
  record.title.clear();  // cut shorter than read: the file gives the rest
  h.disk.CopyRecord(1, 2, record);
  h.disk.Commit(2);
  EXPECT_EQ(h.ReadFile("WFL"), "A\r\na\r\n");
}

}  // namespace
}  // namespace kdl::test
