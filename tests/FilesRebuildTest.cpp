// RebuildFromWorkFile: the rest of the active file through WFL and back, after a record was
// located; its failure steps; and the active file always whole, even when the process is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/LocatedRecord.h"
#include "maintenance/RebuildFromWorkFile.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

using RecordList = std::vector<std::pair<std::string, std::string>>;

// What Locate leaves when the user keeps record number `found` (from 0) of the active file.
void LocateRecord(Program& program, Disk& disk, int found) {
  const std::string active(program.ActiveFileName());
  disk.CloseAll();
  disk.Open(LocatedActiveChannel, active, OpenMode::Read);
  disk.Open(LocatedWorkChannel, "WFL", OpenMode::Write);
  TitleRecord record;
  for (int i = 0; i < found; ++i) {
    disk.ReadRecord(LocatedActiveChannel, record);
    disk.WriteRecord(LocatedWorkChannel, record);
  }
  disk.ReadRecord(LocatedActiveChannel, record);
  program.locatedTitle = record.title;
  program.locatedData = record.data;
  program.titleLocated = true;
}

const RecordList ThreeRecords = {{"ALIEN", " 5120800"}, {"MASH", ""}, {"ZORRO", " AB121930"}};

struct RebuildCase {
  const char* what;
  RecordList before;
  int found;
  bool changed;  // a changed record is written in the found one's place
  std::string after;
};

TEST(RebuildFromWorkFile, DeletesOrChangesTheLocatedRecord) {
  const std::vector<RebuildCase> cases = {
      {"delete the first", ThreeRecords, 0, false, "MASH\r\n\r\nZORRO\r\n AB121930\r\n"},
      {"delete a middle one", ThreeRecords, 1, false,
       "ALIEN\r\n 5120800\r\nZORRO\r\n AB121930\r\n"},
      {"delete the last", ThreeRecords, 2, false, "ALIEN\r\n 5120800\r\nMASH\r\n\r\n"},
      {"delete the only one", {{"ALIEN", " 5120800"}}, 0, false, ""},
      {"change the first", ThreeRecords, 0, true,
       "NEW\r\n 1010000\r\nMASH\r\n\r\nZORRO\r\n AB121930\r\n"},
      {"change the last", ThreeRecords, 2, true,
       "ALIEN\r\n 5120800\r\nMASH\r\n\r\nNEW\r\n 1010000\r\n"},
      {"two equal titles: only the located one goes",
       {{"MASH", " 1"}, {"MASH", " 2"}},
       1,
       false,
       "MASH\r\n 1\r\n"},
  };
  for (const RebuildCase& c : cases) {
    Harness h;
    h.program.activeFile = TitleFile::Current;
    h.WriteFile("CURRFIL", Records(c.before));
    h.WriteFile("WFL", "left over from an earlier run\r\n");
    LocateRecord(h.program, h.disk, c.found);
    std::optional<int> status = h.Run([&](Program& p, Platform& io) {
      if (c.changed) io.disk.WriteRecord(LocatedWorkChannel, "NEW", " 1010000");
      RebuildFromWorkFile(p, io);
    });
    EXPECT_EQ(status, std::nullopt) << c.what;
    EXPECT_FALSE(h.returnedToMenu) << c.what;
    EXPECT_EQ(h.ReadFile("CURRFIL"), c.after) << c.what;
    EXPECT_EQ(h.ReadFile("WFL"), c.after) << c.what;
    EXPECT_FALSE(h.program.titleLocated) << c.what;
    for (int channel = 1; channel <= ChannelCount; ++channel) {
      EXPECT_FALSE(h.disk.IsOpen(channel)) << c.what;
    }
    EXPECT_FALSE(h.FileExists(ReplacementName("CURRFIL"))) << c.what;
    EXPECT_EQ(h.beeps(), 0) << c.what;
  }
}

TEST(RebuildFromWorkFile, RewritesForeignLineEndsAndLongLines) {
  Harness h;
  h.program.activeFile = TitleFile::Library;
  const std::string longData(300, 'd');
  h.WriteFile("LIBFIL", "GONE\nx\nKEPT\n" + longData + "\nLAST\r\nl\x1a");
  LocateRecord(h.program, h.disk, 0);
  h.Run([](Program& p, Platform& io) { RebuildFromWorkFile(p, io); });
  // A record the rebuild does not change keeps its whole line, past 255 characters.
  EXPECT_EQ(h.ReadFile("LIBFIL"), "KEPT\r\n" + longData + "\r\nLAST\r\nl\r\n");
}

// A read failure in the first pass names the active file; one in the second pass, reading WFL
// back, names WFL. Return reads the record again and the rebuild goes on, every record once.
TEST(RebuildFromWorkFile, ReadFailureThenReturn) {
  struct Case {
    std::string active;
    std::string failing;
    long long offset;
    std::string prompt;
  };
  const std::vector<Case> cases = {
      {"LIBFIL", "LIBFIL", 16, "LIBFIL"},  // in the data line of C
      // WFL holds B, C and D: 9 is in the data line of C.
      {"LIBFIL", "WFL", 9, "WFL"},
      {"CURRFIL", "WFL", 9, "WFL"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.program.activeFile = c.active == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    const RecordList records = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}};
    h.WriteFile(c.active, Records(records));
    h.files.FailReadAt(c.failing, c.offset);
    LocateRecord(h.program, h.disk, 0);
    h.Press(key::Return);
    std::vector<std::string> row25;
    h.console.onWait = [&](int) {
      row25.push_back(h.Text(25));
      h.files.Release();
    };
    std::optional<int> status = h.Run([](Program& p, Platform& io) { RebuildFromWorkFile(p, io); });
    const std::string what = c.active + " failing in " + c.failing;
    EXPECT_EQ(status, std::nullopt) << what;
    EXPECT_FALSE(h.returnedToMenu) << what;
    EXPECT_EQ(row25, std::vector<std::string>{"Problem with " + c.prompt +
                                              ". Check disk/drive; hit 'Return' to retry or "
                                              "'Esc' for menu"})
        << what;
    EXPECT_EQ(h.ReadFile(c.active), Records({{"B", "b"}, {"C", "c"}, {"D", "d"}})) << what;
    EXPECT_EQ(h.ReadFile("WFL"), h.ReadFile(c.active)) << what;
  }
}

// The disk fills while records are written, after a title line: after Return every record is in
// the file once.
TEST(RebuildFromWorkFile, WriteFailuresAfterATitleLineThenReturn) {
  const RecordList records = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}};
  const std::string after = Records({{"A", "a"}, {"C", "c"}, {"D", "d"}});
  struct Case {
    std::string file;  // the one that fills
    std::string prompt;
  };
  for (const Case& c : {Case{"WFL", "WFL"}, Case{ReplacementName("CURRFIL"), "CURRFIL"}}) {
    Harness h;
    h.program.activeFile = TitleFile::Current;
    h.WriteFile("CURRFIL", Records(records));
    LocateRecord(h.program, h.disk, 1);
    h.files.LimitSize(c.file, 9);  // A and the title line of C fit
    h.Press(key::Return).Press(key::Return);
    std::vector<std::string> row25;
    h.console.onWait = [&](int waits) {
      row25.push_back(h.Text(25));
      if (waits == 1) h.files.Release();
    };
    h.Run([](Program& p, Platform& io) { RebuildFromWorkFile(p, io); });
    const std::string prompt =
        "Problem with " + c.prompt + ". Check disk/drive; hit 'Return' to retry or 'Esc' for menu";
    EXPECT_EQ(row25, (std::vector<std::string>{prompt, prompt})) << c.file;
    EXPECT_EQ(h.ReadFile("CURRFIL"), after) << c.file;
    EXPECT_EQ(h.ReadFile("WFL"), after) << c.file;
  }
}

// Opening WFL and the active file: when the second opening fails, WFL is closed again before
// the retry, so Return succeeds.
TEST(RebuildFromWorkFile, SecondOpeningFailsThenReturn) {
  Harness h;
  h.program.activeFile = TitleFile::Current;
  h.WriteFile("CURRFIL", Records(ThreeRecords));
  LocateRecord(h.program, h.disk, 1);
  h.files.Fail(FileCall::Open, ReplacementName("CURRFIL"));
  h.Press(key::Return);
  std::vector<std::string> row25;
  h.console.onWait = [&](int) { row25.push_back(h.Text(25)); };
  h.Run([](Program& p, Platform& io) { RebuildFromWorkFile(p, io); });
  EXPECT_EQ(row25, std::vector<std::string>{
                       "Problem with WFL. Check disk/drive; hit 'Return' to retry or 'Esc' for "
                       "menu"});
  EXPECT_EQ(h.ReadFile("CURRFIL"), "ALIEN\r\n 5120800\r\nZORRO\r\n AB121930\r\n");
  EXPECT_EQ(h.beeps(), 1);
}

// Esc at a prompt of either pass leaves the active file as it was; after the second pass
// began, WFL holds the whole new content.
TEST(RebuildFromWorkFile, EscLeavesTheActiveFileUnchanged) {
  const std::string before = Records(ThreeRecords);
  const std::string after = "ALIEN\r\n 5120800\r\nZORRO\r\n AB121930\r\n";
  struct Case {
    const char* what;
    std::function<void(FaultyFiles&)> fault;  // armed before the record is located
    std::string work;                         // WFL afterwards
  };
  const std::vector<Case> cases = {
      // First pass, in ZORRO's title line: WFL holds the records copied so far.
      {"reading the active file", [](FaultyFiles& f) { f.FailReadAt("CURRFIL", 27); },
       "ALIEN\r\n 5120800\r\n"},
      {"reading WFL", [](FaultyFiles& f) { f.Fail(FileCall::Read, "WFL", 1, true); }, after},
      {"writing the new file",
       [](FaultyFiles& f) { f.Fail(FileCall::Write, ReplacementName("CURRFIL"), 1, true); }, after},
      {"putting it in place", [](FaultyFiles& f) { f.Fail(FileCall::Rename, "CURRFIL", 1, true); },
       after},
  };
  for (const Case& c : cases) {
    Harness h;
    h.program.activeFile = TitleFile::Current;
    h.WriteFile("CURRFIL", before);
    c.fault(h.files);
    LocateRecord(h.program, h.disk, 1);
    h.Press(key::Return).Press(key::Esc);
    h.Run([](Program& p, Platform& io) { RebuildFromWorkFile(p, io); });
    EXPECT_TRUE(h.returnedToMenu) << c.what;
    EXPECT_EQ(h.beeps(), 2) << c.what;
    EXPECT_EQ(h.ReadFile("CURRFIL"), before) << c.what;
    EXPECT_EQ(h.ReadFile("WFL"), c.work) << c.what;
    EXPECT_FALSE(h.FileExists(ReplacementName("CURRFIL"))) << c.what;
    EXPECT_FALSE(h.program.titleLocated) << c.what;
    for (int channel = 1; channel <= ChannelCount; ++channel) {
      EXPECT_FALSE(h.disk.IsOpen(channel)) << c.what;
    }
  }
}

// A child process rebuilds a large LIBFIL and is killed at random moments: LIBFIL is always
// whole, byte for byte its old or its new content.
TEST(RebuildFromWorkFile, KilledAtAnyMomentLeavesTheFileWhole) {
  Harness h;
  std::string before;
  std::string after;
  const int records = 20000;
  const int found = 100;
  for (int i = 0; i < records; ++i) {
    std::string record = "TITLE NUMBER " + std::to_string(i) + "\r\n" +
                         std::string(200 + i % 50, static_cast<char>('a' + i % 26)) + "\r\n";
    before += record;
    if (i != found) after += record;
  }

  // Runs the rebuild in a child; returns its pid.
  auto start = [&]() {
    h.WriteFile("LIBFIL", before);
    pid_t pid = fork();
    if (pid == 0) {
      int code = 0;
      try {
        TextScreen screen;
        FakeConsole console;
        FakeClock clock;
        RecordingPrinter printer;
        Disk disk;
        Platform io{screen, console, clock, printer, disk};
        Program program;
        program.activeFile = TitleFile::Library;
        LocateRecord(program, disk, found);
        RebuildFromWorkFile(program, io);
      } catch (...) {
        code = 2;
      }
      _exit(code);
    }
    return pid;
  };

  // One run to the end gives the time the rebuild takes.
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = start();
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  auto full =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(h.ReadFile("LIBFIL"), after);

  std::mt19937 random(20261222);
  std::uniform_int_distribution<long long> moment(0, full.count() * 3 / 2);
  int killed = 0;
  int replaced = 0;  // rounds that found the new content
  for (int round = 0; round < 30; ++round) {
    pid = start();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed;
    const std::string now = h.ReadFile("LIBFIL");
    ASSERT_TRUE(now == before || now == after)
        << "round " << round << ": " << now.size() << " bytes, neither old nor new";
    if (now == after) ++replaced;
    if (WIFEXITED(status)) {
      ASSERT_EQ(now, after) << "round " << round;
    }
  }
  RecordProperty("rebuild_microseconds", static_cast<int>(full.count()));
  RecordProperty("killed", killed);
  RecordProperty("replaced", replaced);
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace kdl::test
