// The title files' channels: line and record reading, writing, the channel rules, replacing a
// file in one step, and putting channels back when a step is tried again.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

using Lines = std::vector<std::string>;

Lines ReadAllLines(Disk& disk, const std::string& name) {
  Lines lines;
  disk.Open(1, name, OpenMode::Read);
  while (!disk.AtEnd(1)) lines.push_back(disk.ReadLine(1));
  disk.Close(1);
  return lines;
}

struct LineCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

TEST(FilesRead, LineEndsMarksAndLengths) {
  const std::string x255(255, 'x');
  const std::vector<LineCase> cases = {
      {"empty file", "", {}},
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"lone LF", "A\nB\n", {"A", "B"}},
      {"mixed", "A\nB\r\nC\n", {"A", "B", "C"}},
      {"last line without line end", "A\r\nB", {"A", "B"}},
      {"mark after the last line end", "A\r\nB\r\n\x1a", {"A", "B"}},
      {"mark right after the last line", "A\r\nB\x1a", {"A", "B"}},
      {"mark alone", "\x1a", {}},
      {"mark inside a line is data", "A\x1a\r\nB\r\n", {"A\x1a", "B"}},
      {"a mark before the final mark is data", "\x1a\x1a", {"\x1a"}},
      {"lone CR inside a line is data", "A\rB\r\n", {"A\rB"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"empty line in the middle", "A\r\n\r\nB", {"A", "", "B"}},
      {"code page 437 bytes kept", "\x82t\xe9\x80\xff\r\n", {"\x82t\xe9\x80\xff"}},
      {"255 characters kept", x255 + "\r\nB\r\n", {x255, "B"}},
      {"over-long line cut to 255", x255 + "yyyyy\r\nB\r\n", {x255, "B"}},
      {"256 characters with LF only", x255 + "z\nB", {x255, "B"}},
      {"over-long last line", x255 + "yy", {x255}},
      {"254 characters and CR LF", std::string(254, 'x') + "\r\n", {std::string(254, 'x')}},
  };
  for (const LineCase& c : cases) {
    Harness h;
    h.WriteFile("CURRFIL", c.bytes);
    EXPECT_EQ(ReadAllLines(h.disk, "CURRFIL"), c.lines) << c.what;
  }
}

TEST(FilesRead, RecordsAcrossBufferBoundaries) {
  Harness h;
  // About 3 MB, so lines straddle the read buffer's ends.
  std::string bytes;
  std::vector<TitleRecord> expected;
  for (int i = 0; i < 12000; ++i) {
    TitleRecord r{"TITLE " + std::to_string(i), std::string(static_cast<size_t>(i % 250), 'd')};
    bytes += r.title + (i % 3 == 0 ? "\n" : "\r\n") + r.data + "\r\n";
    expected.push_back(r);
  }
  h.WriteFile("LIBFIL", bytes);
  h.disk.Open(2, "LIBFIL", OpenMode::Read);
  std::vector<TitleRecord> read;
  TitleRecord record;
  while (!h.disk.AtEnd(2)) {
    h.disk.ReadRecord(2, record);
    read.push_back(record);
  }
  EXPECT_EQ(read, expected);
}

// A filter on the title line: refused records come back with an empty data line, wherever
// the record lies in the read buffer; the test is asked once a record; a refused record still
// copies whole.
TEST(FilesRead, DataFilterLeavesRefusedDataLinesEmpty) {
  Harness h;
  std::string bytes;
  std::vector<TitleRecord> expected;
  for (int i = 0; i < 12000; ++i) {
    const std::string data(static_cast<size_t>(i % 250), 'd');
    bytes += "TITLE " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n") + data + "\r\n";
    expected.push_back({"TITLE " + std::to_string(i), i % 7 == 0 ? data : ""});
  }
  h.WriteFile("LIBFIL", bytes);
  int asked = 0;
  const auto wanted = [&](std::string_view title) {
    ++asked;
    return std::stoi(std::string(title.substr(6))) % 7 == 0;
  };
  const DataFilter filter(wanted);
  h.disk.Open(2, "LIBFIL", OpenMode::Read);
  std::vector<TitleRecord> read;
  TitleRecord record;
  while (!h.disk.AtEnd(2)) {
    h.disk.ReadRecord(2, record, LineLength::Cut, filter);
    read.push_back(record);
  }
  EXPECT_EQ(read, expected);
  EXPECT_EQ(asked, 12000);
  h.disk.Close(2);

  h.WriteFile("LIBFIL", "KEEP\r\nkept\r\nDROP\r\nnot handed out\r\n");
  const auto keepOnly = [](std::string_view title) { return title == "KEEP"; };
  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  h.disk.Open(2, "WFL", OpenMode::Write);
  h.disk.ReadRecord(1, record, LineLength::Cut, DataFilter(keepOnly));
  EXPECT_EQ(record, (TitleRecord{"KEEP", "kept"}));
  h.disk.ReadRecord(1, record, LineLength::Whole, DataFilter(keepOnly));
  EXPECT_EQ(record, (TitleRecord{"DROP", ""}));
  h.disk.CopyRecord(1, 2, record);
  h.disk.Commit(2);
  EXPECT_EQ(h.ReadFile("WFL"), "DROP\r\nnot handed out\r\n");
}

// Passing over refused records: a pass stops before a wanted record (left for its read) and
// before a record not whole in the buffer, so passes and reads together meet every record once,
// across the buffer's ends; the title is tested as a cut read hands it out; the last record
// passed is the one CopyRecord copies; a pass never reads the file; a record cut off by the end of
// the file is left to the read that reports it.
TEST(FilesRead, PassRecordsStopsAtWantedAndUnbufferedRecords) {
  Harness h;
  std::string bytes;
  std::vector<std::string> wantedTitles;
  const std::string longTitle(300, 'L');
  for (int i = 0; i < 9000; ++i) {
    std::string title = "TITLE " + std::to_string(i);
    if (i % 1000 == 500) title = longTitle;  // tested cut to 255: refused
    bytes += title + (i % 2 == 0 ? "\r\n" : "\n") + std::string(static_cast<size_t>(i % 40), 'd') +
             "\r\n";
    if (i % 97 == 0) wantedTitles.push_back(title);
  }
  bytes += "LAST\r\n";  // a title line without its data line
  h.WriteFile("LIBFIL", bytes);
  const auto isWanted = [](std::string_view title) {
    return title.starts_with("TITLE ") && std::stoi(std::string(title.substr(6))) % 97 == 0;
  };
  std::vector<std::string> tested;
  const auto wanted = [&](std::string_view title) {
    tested.emplace_back(title);
    return isWanted(title);
  };
  const DataFilter filter(wanted);
  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  h.disk.Open(2, "WFL", OpenMode::Write);
  size_t passedTotal = 0, reads = 0;
  std::vector<std::string> readWanted;
  TitleRecord record;
  for (;;) {
    const size_t passed = h.disk.PassRecords(1, filter);
    passedTotal += passed;
    if (h.disk.AtEnd(1)) break;
    try {
      h.disk.ReadRecord(1, record, LineLength::Cut, filter);
    } catch (const DiskFailure& failure) {
      EXPECT_STREQ(failure.what(), "LIBFIL ends after a title line");
      EXPECT_EQ(h.disk.ReadLine(1), "LAST");  // still at the start of the broken record
      break;
    }
    ++reads;
    if (isWanted(record.title)) readWanted.push_back(record.title);
  }
  EXPECT_EQ(passedTotal + reads, 9000u);
  EXPECT_EQ(readWanted, wantedTitles);
  EXPECT_LT(reads, 9000u / 10);  // the refused records were passed, not read
  EXPECT_EQ(std::count(tested.begin(), tested.end(), longTitle.substr(0, 255)), 9);

  // CopyRecord after a pass copies the record passed last.
  h.disk.Close(1);
  h.WriteFile("LIBFIL", "ONE\r\n1\r\nTWO\r\n2 whole\r\nTHREE\r\n3\r\n");
  const auto onlyThree = [](std::string_view title) { return title == "THREE"; };
  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  EXPECT_EQ(h.disk.PassRecords(1, DataFilter(onlyThree)), 0u);  // nothing is read yet
  EXPECT_FALSE(h.disk.AtEnd(1));                                // this fills the buffer
  EXPECT_EQ(h.disk.PassRecords(1, DataFilter(onlyThree)), 2u);
  h.disk.CopyRecord(1, 2, TitleRecord{"TWO", ""});
  EXPECT_EQ(h.disk.PassRecords(1, DataFilter(onlyThree)), 0u);  // THREE stays for its read
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"THREE", "3"}));
  h.disk.Commit(2);
  EXPECT_EQ(h.ReadFile("WFL"), "TWO\r\n2 whole\r\n");
}

TEST(FilesRead, RecordWithoutDataLineFailsAndStaysPut) {
  Harness h;
  h.WriteFile("CURRFIL", "ONE\r\n 1\r\nTWO\r\n");
  h.disk.Open(1, "CURRFIL", OpenMode::Read);
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"ONE", " 1"}));
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      h.disk.ReadRecord(1);
      FAIL() << "a title without its data line was read";
    } catch (const DiskFailure& failure) {
      EXPECT_STREQ(failure.what(), "CURRFIL ends after a title line");
    }
  }
  // Still at the start of the broken record.
  EXPECT_FALSE(h.disk.AtEnd(1));
  EXPECT_EQ(h.disk.ReadLine(1), "TWO");
  EXPECT_TRUE(h.disk.AtEnd(1));
  EXPECT_THROW(h.disk.ReadLine(1), DiskFailure);
}

TEST(FilesRead, EmptyDataLineIsARecord) {
  Harness h;
  h.WriteFile("CURRFIL", "ONE\r\n\r\nTWO\r\n 2\r\n");
  h.disk.Open(1, "CURRFIL", OpenMode::Read);
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"ONE", ""}));
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"TWO", " 2"}));
  EXPECT_TRUE(h.disk.AtEnd(1));
}

TEST(FilesWrite, LinesEndInCrLfInEveryMode) {
  Harness h;
  h.WriteFile("WFL", "old content\r\n");
  h.disk.Open(2, "WFL", OpenMode::Write);
  EXPECT_EQ(h.ReadFile("WFL"), "");  // emptied at the opening
  h.disk.WriteRecord(2, "T\x82", " d");
  h.disk.WriteLine(2, "");
  h.disk.WriteLine(2, "last");
  h.disk.Commit(2);
  EXPECT_FALSE(h.disk.IsOpen(2));
  EXPECT_EQ(h.ReadFile("WFL"), "T\x82\r\n d\r\n\r\nlast\r\n");

  EXPECT_FALSE(h.FileExists("LIBFIL"));
  h.disk.Open(3, "LIBFIL", OpenMode::Append);  // a missing file is created
  h.disk.WriteRecord(3, "A", "a");
  EXPECT_EQ(h.ReadFile("LIBFIL"), "A\r\na\r\n");  // in the file at once
  h.disk.Close(3);
  h.disk.Open(3, "LIBFIL", OpenMode::Append);
  h.disk.WriteRecord(3, TitleRecord{"B", ""});
  h.disk.CloseAll();
  EXPECT_EQ(h.ReadFile("LIBFIL"), "A\r\na\r\nB\r\n\r\n");
}

TEST(FilesWrite, CloseStillWritesBufferedLines) {
  Harness h;
  h.disk.Open(2, "WFL", OpenMode::Write);
  h.disk.WriteRecord(2, "T", "D");
  h.disk.CloseAll();
  EXPECT_EQ(h.ReadFile("WFL"), "T\r\nD\r\n");
}

TEST(FilesChannels, OpeningRules) {
  Harness h;
  h.WriteFile("CURRFIL", "A\r\nB\r\n");
  h.disk.Open(1, "CURRFIL", OpenMode::Read);
  EXPECT_THROW(h.disk.Open(1, "CURRFIL", OpenMode::Read), DiskFailure);  // already open
  EXPECT_THROW(h.disk.Open(1, "WFL", OpenMode::Write), DiskFailure);
  EXPECT_FALSE(h.FileExists("WFL"));
  EXPECT_THROW(h.disk.Open(0, "CURRFIL", OpenMode::Read), DiskFailure);
  EXPECT_THROW(h.disk.Open(4, "CURRFIL", OpenMode::Read), DiskFailure);
  EXPECT_THROW(h.disk.WriteLine(1, "x"), DiskFailure);  // a reading channel
  EXPECT_THROW(h.disk.ReadLine(2), DiskFailure);        // not open
  h.disk.Open(2, "CURRFIL", OpenMode::Read);            // one file on two channels
  EXPECT_EQ(h.disk.ReadLine(2), "A");
  EXPECT_EQ(h.disk.ReadLine(1), "A");
  h.disk.Close(1);
  h.disk.Open(1, "CURRFIL", OpenMode::Read);  // a closed channel opens again, from the start
  EXPECT_EQ(h.disk.ReadLine(1), "A");
  try {
    h.disk.Open(3, "LIBFIL", OpenMode::Read);
    FAIL() << "a missing file was opened for reading";
  } catch (const DiskFailure& failure) {
    EXPECT_STREQ(failure.what(), "cannot open LIBFIL: No such file or directory");
  }
}

TEST(FilesReplace, OldContentUntilCommitThenNew) {
  Harness h;
  h.WriteFile("CURRFIL", "OLD\r\n\r\n");
  ASSERT_EQ(chmod("CURRFIL", 0640), 0);
  h.disk.Open(1, "CURRFIL", OpenMode::Replace);
  h.disk.WriteRecord(1, "NEW", " 1");
  EXPECT_EQ(h.ReadFile("CURRFIL"), "OLD\r\n\r\n");
  EXPECT_TRUE(h.FileExists(ReplacementName("CURRFIL")));
  h.disk.Commit(1);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEW\r\n 1\r\n");
  EXPECT_FALSE(h.FileExists(ReplacementName("CURRFIL")));
  struct stat st {};
  ASSERT_EQ(stat("CURRFIL", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the file keeps its permissions

  // Closed without a commit, the replacement is dropped.
  h.disk.Open(1, "CURRFIL", OpenMode::Replace);
  h.disk.WriteRecord(1, "OTHER", "");
  h.disk.CloseAll();
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEW\r\n 1\r\n");
  EXPECT_FALSE(h.FileExists(ReplacementName("CURRFIL")));

  // Replacing a missing file creates it; an empty replacement leaves zero bytes.
  h.disk.Open(2, "LIBFIL", OpenMode::Replace);
  h.disk.Commit(2);
  EXPECT_TRUE(h.FileExists("LIBFIL"));
  EXPECT_EQ(h.ReadFile("LIBFIL"), "");

  // A replacement left over from a run that was cut short is written over.
  h.WriteFile(ReplacementName("LIBFIL"), "stale stale stale\r\n");
  h.disk.Open(2, "LIBFIL", OpenMode::Replace);
  h.disk.WriteRecord(2, "L", "l");
  h.disk.Commit(2);
  EXPECT_EQ(h.ReadFile("LIBFIL"), "L\r\nl\r\n");
}

// A read-only CURRFIL is not replaced: opening it for a rewrite fails and the file keeps its
// content. Returns what went wrong, or nothing.
std::string ReplacingAReadOnlyFile() {
  Harness h;
  h.WriteFile("CURRFIL", "OLD\r\n\r\n");
  if (chmod("CURRFIL", 0444) != 0) return "cannot make CURRFIL read-only";
  std::string problem;
  try {
    h.disk.Open(1, "CURRFIL", OpenMode::Replace);
    problem = "a read-only CURRFIL was opened for a rewrite";
    h.disk.WriteRecord(1, "NEW", "");
    h.disk.Commit(1);
  } catch (const DiskFailure&) {
  }
  if (h.ReadFile("CURRFIL") != "OLD\r\n\r\n") problem += "; CURRFIL was replaced";
  if (h.FileExists(ReplacementName("CURRFIL"))) problem += "; a replacement was left";
  return problem;
}

// The user that root's test takes on: nobody.
constexpr uid_t OtherUser = 65534;
constexpr gid_t OtherGroup = 65534;

// Root may write any file, so as root the check runs in a child that has become another user;
// only the real access check of a user who may not write the file can see the difference.
TEST(FilesReplace, ReadOnlyFileIsNotReplaced) {
  if (geteuid() != 0) {
    EXPECT_EQ(ReplacingAReadOnlyFile(), "");
    return;
  }
  // A directory of the other user's own for the child's temporary files.
  std::string home = (std::filesystem::temp_directory_path() / "kdl-other-user-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  ASSERT_EQ(chown(home.c_str(), OtherUser, OtherGroup), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    std::string answer;
    int status = 0;
    if (chdir(home.c_str()) != 0 || setenv("TMPDIR", home.c_str(), 1) != 0 ||
        setgroups(0, nullptr) != 0 || setgid(OtherGroup) != 0 || setuid(OtherUser) != 0 ||
        geteuid() == 0) {
      answer = "cannot become user 65534: " + std::string(std::strerror(errno));
      status = 77;
    } else {
      try {
        answer = ReplacingAReadOnlyFile();
      } catch (const std::exception& e) {
        answer = std::string("exception: ") + e.what();
      }
      status = answer.empty() ? 0 : 1;
    }
    (void)!write(report[1], answer.data(), answer.size());
    _exit(status);
  }
  close(report[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::filesystem::remove_all(home);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no other user can be taken here: " << answer;
  EXPECT_EQ(WEXITSTATUS(status), 0) << answer;
  EXPECT_EQ(answer, "");
}

TEST(FilesReplace, FailedCommitKeepsOldContentAndCanBeRetried) {
  for (FileCall call : {FileCall::Sync, FileCall::Rename}) {
    Harness h;
    h.WriteFile("LIBFIL", "OLD\r\n\r\n");
    h.disk.Open(1, "LIBFIL", OpenMode::Replace);
    h.disk.WriteRecord(1, "NEW", "");
    h.files.Fail(call, call == FileCall::Sync ? ReplacementName("LIBFIL") : "LIBFIL");
    EXPECT_THROW(h.disk.Commit(1), DiskFailure);
    EXPECT_TRUE(h.disk.IsOpen(1));
    EXPECT_EQ(h.ReadFile("LIBFIL"), "OLD\r\n\r\n");
    h.disk.Commit(1);
    EXPECT_EQ(h.ReadFile("LIBFIL"), "NEW\r\n\r\n");
  }
}

// A full disk cuts a record's write after its title line: the file never keeps half a record,
// and writing the record again after room is made leaves it there once.
TEST(FilesWrite, RecordIsWholeOrAbsentWhenTheDiskFills) {
  Harness h;
  h.WriteFile("CURRFIL", "ONE\r\n 1\r\n");
  h.files.LimitSize("CURRFIL", 9 + 5);  // room for "TWO\r\n" only
  h.disk.Open(1, "CURRFIL", OpenMode::Append);
  EXPECT_THROW(h.disk.WriteRecord(1, "TWO", " 2"), DiskFailure);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "ONE\r\n 1\r\n");
  EXPECT_THROW(h.disk.WriteRecord(1, "TWO", " 2"), DiskFailure);
  h.files.Release();
  h.disk.WriteRecord(1, "TWO", " 2");
  h.disk.Commit(1);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "ONE\r\n 1\r\nTWO\r\n 2\r\n");

  // The same for buffered lines that fail when they are pushed at the commit.
  h.disk.Open(2, "WFL", OpenMode::Write);
  h.disk.WriteRecord(2, "A", "a");
  h.disk.WriteRecord(2, "B", "b");
  h.files.LimitSize("WFL", 8);
  EXPECT_THROW(h.disk.Commit(2), DiskFailure);
  EXPECT_EQ(h.ReadFile("WFL"), "");
  h.files.Release();
  h.disk.Commit(2);
  EXPECT_EQ(h.ReadFile("WFL"), "A\r\na\r\nB\r\nb\r\n");
}

TEST(FilesUndo, ChannelsGoBackToTheMark) {
  Harness h;
  h.WriteFile("CURRFIL", "A\r\na\r\nB\r\nb\r\nC\r\nc\r\n");
  h.WriteFile("LIBFIL", "L\r\nl\r\n");
  h.disk.Open(1, "CURRFIL", OpenMode::Read);
  h.disk.ReadRecord(1);
  h.disk.Open(2, "WFL", OpenMode::Write);
  h.disk.WriteRecord(2, "A", "a");

  const DiskMark mark = h.disk.Mark();
  h.disk.ReadRecord(1);
  h.disk.WriteRecord(2, "B", "b");
  h.disk.Open(3, "LIBFIL", OpenMode::Append);
  h.disk.WriteRecord(3, "M", "m");
  h.disk.Undo(mark);

  EXPECT_FALSE(h.disk.IsOpen(3));  // opened since the mark: closed, its record taken out
  EXPECT_EQ(h.ReadFile("LIBFIL"), "L\r\nl\r\n");
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"B", "b"}));  // the reader went back
  h.disk.Commit(2);
  EXPECT_EQ(h.ReadFile("WFL"), "A\r\na\r\n");  // the buffered record was taken out

  // Written records that already reached the file are cut off it.
  h.disk.Open(3, "LIBFIL", OpenMode::Append);
  const DiskMark second = h.disk.Mark();
  h.disk.WriteRecord(3, "N", "n");
  h.disk.Undo(second);
  EXPECT_TRUE(h.disk.IsOpen(3));
  h.disk.CloseAll();
  EXPECT_EQ(h.ReadFile("LIBFIL"), "L\r\nl\r\n");

  // A replacement opened since the mark is dropped.
  const DiskMark third = h.disk.Mark();
  h.disk.Open(1, "CURRFIL", OpenMode::Replace);
  h.disk.Undo(third);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_FALSE(h.FileExists(ReplacementName("CURRFIL")));
}

TEST(FilesUndo, ReaderGoesBackAcrossBufferRefills) {
  Harness h;
  std::string bytes;
  for (int i = 0; i < 30000; ++i)
    bytes += "T" + std::to_string(i) + "\r\n" + std::string(60, 'd') + "\r\n";
  h.WriteFile("LIBFIL", bytes);
  h.disk.Open(1, "LIBFIL", OpenMode::Read);
  h.disk.ReadRecord(1);
  const DiskMark mark = h.disk.Mark();
  for (int i = 1; i < 29000; ++i) h.disk.ReadRecord(1);
  h.disk.Undo(mark);
  EXPECT_EQ(h.disk.ReadRecord(1).title, "T1");
}

TEST(FilesFaults, NthCallOnceOrUntilReleased) {
  Harness h;
  h.WriteFile("CURRFIL", "A\r\na\r\n");
  h.files.Fail(FileCall::Open, "CURRFIL", 2);
  h.disk.Open(1, "CURRFIL", OpenMode::Read);
  h.disk.Close(1);
  EXPECT_THROW(h.disk.Open(1, "CURRFIL", OpenMode::Read), DiskFailure);
  h.disk.Open(1, "CURRFIL", OpenMode::Read);  // once only
  h.disk.Close(1);
  h.files.Fail(FileCall::Read, "CURRFIL", 1, true);
  h.disk.Open(1, "CURRFIL", OpenMode::Read);
  EXPECT_THROW(h.disk.AtEnd(1), DiskFailure);
  EXPECT_THROW(h.disk.AtEnd(1), DiskFailure);
  h.files.Release();
  EXPECT_EQ(h.disk.ReadRecord(1), (TitleRecord{"A", "a"}));
  EXPECT_EQ(h.files.Calls(FileCall::Open, "CURRFIL"), 4);
}

}  // namespace
}  // namespace kdl::test
