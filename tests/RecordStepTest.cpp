// The one record-reading step: the end of the file, a failed read tried again after the prompt,
// what a retry shows again of the counter and where it goes on, and the hooks inside the step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "platform/files/Disk.h"
#include "recovery/RecordStep.h"

namespace kdl::test {
namespace {

constexpr int Channel = 1;
const std::string LibfilPrompt =
    "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu";

// LIBFIL with two records; the second one ("B" from byte 6) fails to read until the prompt.
struct StepRun : Harness {
  StepRun() {
    program.activeFile = TitleFile::Library;
    WriteFile("LIBFIL", Records({{"A", "1"}, {"B", "2"}}));
    files.FailReadAt("LIBFIL", 6);
    console.onWait = [this](int) {
      atPrompt.push_back(Text(25));
      files.Release();
    };
    Press(key::Return);
    screen.SetColor(7, 1);
    screen.Clear();
  }
  std::vector<std::string> atPrompt;
};

TEST(ReadRecordStep, ARetryShowsWhatTheReaderAsks) {
  const std::string label = std::string(34, ' ') + "Record";
  struct Case {
    CounterOnRetry onRetry;
    std::string row25;  // after the retried read; the prompt left row 25 blank
  };
  const std::vector<Case> cases = {
      {CounterOnRetry::Nothing, ""},
      {CounterOnRetry::Label, label},
      {CounterOnRetry::Whole, label + "  1"},
  };
  for (const Case& c : cases) {
    StepRun h;
    RecordCounter counter;
    counter.count = 1;
    TitleRecord first, second;
    bool firstRead = false, secondRead = false;
    h.Run([&](Program& p, Platform& io) {
      io.disk.Open(Channel, "LIBFIL", OpenMode::Read);
      const RecordStep step{LocationCode::LocateReadRecord, Channel, LineLength::Cut, &counter,
                            c.onRetry};
      firstRead = ReadRecordStep(p, io, step, first);
      secondRead = ReadRecordStep(p, io, step, second);
    });
    EXPECT_TRUE(firstRead);
    EXPECT_TRUE(secondRead);
    EXPECT_EQ(first, (TitleRecord{"A", "1"}));
    EXPECT_EQ(second, (TitleRecord{"B", "2"}));
    EXPECT_EQ(h.atPrompt, std::vector<std::string>{LibfilPrompt});
    EXPECT_EQ(h.Text(25), c.row25) << static_cast<int>(c.onRetry);
  }
}

TEST(ReadRecordStep, ARetryGoesOnAtTheCursorWhenAsked) {
  for (const bool resume : {false, true}) {
    StepRun h;
    int row = 0, col = 0, fg = 0;
    TitleRecord record;
    h.Run([&](Program& p, Platform& io) {
      io.disk.Open(Channel, "LIBFIL", OpenMode::Read);
      RecordStep step{LocationCode::LocateReadRecord, Channel};
      step.resumeAtCursor = resume;
      ReadRecordStep(p, io, step, record);
      io.screen.Locate(7, 5);
      io.screen.SetForeground(14);
      ReadRecordStep(p, io, step, record);
      row = io.screen.Row();
      col = io.screen.Col();
      fg = io.screen.Foreground();
    });
    EXPECT_EQ(record, (TitleRecord{"B", "2"}));
    if (resume) {
      EXPECT_EQ(row, 7);
      EXPECT_EQ(col, 5);
      EXPECT_EQ(fg, 14);
    } else {
      // Where the prompt left them: row 25, light grey.
      EXPECT_EQ(row, 25);
      EXPECT_EQ(fg, 7);
    }
  }
}

TEST(ReadRecordStep, EndOfFileAndTheHooksInsideTheStep) {
  Harness h;
  h.program.activeFile = TitleFile::Library;
  h.WriteFile("LIBFIL", Records({{"A", "1"}}));
  h.Press(key::Return);
  std::vector<std::string> calls;
  int afterReads = 0;
  bool more = true;
  TitleRecord record;
  h.Run([&](Program& p, Platform& io) {
    io.disk.Open(Channel, "LIBFIL", OpenMode::Read);
    const RecordStep step{LocationCode::LocateReadRecord, Channel};
    // The first check after the read fails: the step runs again and reads the same record.
    ReadRecordStep(
        p, io, step, record, [&] { calls.push_back("before"); },
        [&] {
          calls.push_back("after " + record.title);
          if (afterReads++ == 0) throw DiskFailure("checked");
        });
    more = ReadRecordStep(
        p, io, step, record, [&] { calls.push_back("before"); }, [&] { calls.push_back("after"); });
  });
  EXPECT_FALSE(more);  // at the end: neither hook runs
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "after A", "before", "after A"}));
  EXPECT_EQ(record, (TitleRecord{"A", "1"}));
}

}  // namespace
}  // namespace kdl::test
