// Lines over 255 characters, as another editor or program may write them: every rewrite keeps
// the records it does not change whole, whatever their length; only what is shown is cut.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <new>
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

// Alphabetize holds only the first 255 characters of a title: titles that are the same so far
// are put in order by the rest, read from the file. C (255 characters) and D (301) begin the
// others; B and E are the same title (302 characters), which sorts before A by its last
// character. The exchange procedure on the ranks C 0, D 1, B = E 2, A 3 in the order A E D B C
// gives C D B E A (worked out by hand, position by position).
TEST(FilesLongLines, AlphabetizeOrdersLongTitlesByTheirWholeText) {
  const std::string stem = "T" + std::string(300, 'A');
  const std::pair<std::string, std::string> a{stem + "B", "a"}, b{stem + "A", "b"},
      c{"T" + std::string(254, 'A'), "c"}, d{stem, "d"}, e{stem + "A", "e"};
  for (const std::string file : {"LIBFIL", "CURRFIL"}) {
    Edit h(file, {a, e, d, b, c});
    h.Press(key::Space);
    h.Run(AlphabetizeFile);
    EXPECT_TRUE(h.ReadFile(file) == Records({c, d, b, e, a})) << file;
  }
}

// A write that fails in the middle of a long record being copied to the new CURRFIL (a full
// disk): the new file is dropped, CURRFIL stays as it was at the prompt, and after Return the
// sorted file holds every record once, whole.
TEST(FilesLongLines, AlphabetizeDiskFullInTheMiddleOfALongLineThenReturn) {
  const std::string longData = LongLine(2'500'000);
  const Recs records = {{"ZULU", "z"}, {"KEPT", longData}, {"ALPHA", "a"}};
  Edit h("CURRFIL", records);
  const std::string before = h.ReadFile("CURRFIL");
  h.files.LimitSize(ReplacementName("CURRFIL"), 1'500'000);
  int prompts = 0;
  bool unchangedAtPrompt = false;
  h.console.onWait = [&](int) {
    if (h.Text(25).rfind("Problem with CURRFIL.", 0) == 0) {
      ++prompts;
      unchangedAtPrompt = h.ReadFile("CURRFIL") == before;
      h.files.Release();
    }
  };
  h.Press(key::Return).Press(key::Space);
  ASSERT_EQ(h.Run(AlphabetizeFile), std::nullopt);
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(unchangedAtPrompt);
  EXPECT_TRUE(h.ReadFile("CURRFIL") == Records({records[2], records[1], records[0]}));
}

#if !defined(__SANITIZE_ADDRESS__)
// The address space of this process now, in bytes.
size_t AddressSpace() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
#endif

// Alphabetize of a file with a data line of 50 MB, in a child whose address space may grow by
// no more than 32 MB (so the line cannot be held even once): the file comes out sorted, the
// line whole in its place. Both files: CURRFIL is rewritten from its sorted group, LIBFIL
// through WFL.
TEST(FilesLongLines, AlphabetizeOfA50MbLineUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves the address space that the limit would bound";
#else
  constexpr size_t LineBytes = 50u << 20;
  for (const std::string file : {"CURRFIL", "LIBFIL"}) {
    Harness h;
    h.program.activeFile = file == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    {
      std::ofstream out(file, std::ios::binary);
      const std::string piece = LongLine(1 << 20);
      out << "ZULU\r\nz\r\nLONG\r\n";
      for (size_t written = 0; written < LineBytes; written += piece.size()) out << piece;
      out << "\r\nALPHA\r\na\r\n";
    }
    h.Press(key::Space);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlim_t budget = AddressSpace() + (32u << 20);
      rlimit limit{budget, budget};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
      int status = 0;
      try {
        status = h.Run(AlphabetizeFile) == std::nullopt && !h.returnedToMenu ? 0 : 3;
        if (status != 0) std::fprintf(stderr, "the run did not finish: %s\n", h.report.c_str());
      } catch (const std::bad_alloc&) {
        status = 4;
      } catch (...) {
        status = 5;
      }
      _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << file << ": wait status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0)
        << file << (WEXITSTATUS(status) == 4 ? ": out of memory" : "");
    std::string expected = "ALPHA\r\na\r\nLONG\r\n";
    const std::string piece = LongLine(1 << 20);
    for (size_t written = 0; written < LineBytes; written += piece.size()) expected += piece;
    expected += "\r\nZULU\r\nz\r\n";
    EXPECT_TRUE(h.ReadFile(file) == expected) << file << ": not sorted whole";
  }
#endif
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

// Copying a record at its place needs the opening it was read on.
TEST(FilesLongLines, CopyRecordAtNeedsTheOpeningItWasReadOn) {
  Harness h;
  h.WriteFile("LIBFIL", Records({{"A", "a"}, {"B", LongLine(300)}}));
  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  EXPECT_THROW(h.disk.PlaceOfRecord(1), DiskFailure);
  const TitleRecord first = h.disk.ReadRecord(1);
  const RecordPlace atFirst = h.disk.PlaceOfRecord(1);
  const TitleRecord second = h.disk.ReadRecord(1);
  const RecordPlace atSecond = h.disk.PlaceOfRecord(1);
  h.disk.Open(2, "WFL", OpenMode::Write);
  h.disk.CopyRecordAt(1, atSecond, 2, second);  // cut to 255 as read: the rest from the file
  h.disk.CopyRecordAt(1, atFirst, 2, first);
  h.disk.Commit(2);
  EXPECT_EQ(h.ReadFile("WFL"), Records({{"B", LongLine(300)}, {"A", "a"}}));
  h.disk.Close(1);
  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  h.disk.Open(2, "WFL", OpenMode::Write);
  EXPECT_THROW(h.disk.CopyRecordAt(1, atFirst, 2, first), DiskFailure);
}

}  // namespace
}  // namespace kdl::test
