// The step runner and the failure handler: the disk, printer, library and unprotected paths,
// retries from the start of a step, Esc to the menu, and the mends for retried steps.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "platform/files/Disk.h"
#include "recovery/ProtectedSteps.h"
#include "recovery/RunStep.h"

namespace kdl::test {
namespace {

const std::string CurrfilPrompt =
    "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu";
const std::string PrinterPrompt =
    "Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu.";

// Row 25 as it is each time the program waits for a key.
std::vector<std::string>& WatchRow25(Harness& h, std::vector<std::string>& seen) {
  h.console.onWait = [&](int) { seen.push_back(h.Text(25)); };
  return seen;
}

TEST(FailureHandler, DiskPromptNamesTheStepsFile) {
  struct Case {
    LocationCode code;
    int activeIndex;
    std::string prompt;
  };
  const std::vector<Case> cases = {
      {LocationCode::LocateOpenFiles, CurrentIndex, CurrfilPrompt},
      {LocationCode::LocateOpenFiles, LibraryIndex,
       "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"},
      {LocationCode::LocateCopyRecord, CurrentIndex,
       "Problem with WFL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"},
      {LocationCode::ScheduleReadLibrary, CurrentIndex,
       "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"},
      {LocationCode::AddCountCurrentTitles, LibraryIndex, CurrfilPrompt},
  };
  for (const Case& c : cases) {
    Harness h;
    h.program.activeFile = static_cast<TitleFile>(c.activeIndex);
    h.screen.SetColor(7, 1);
    h.Press(key::Esc);
    std::vector<std::string> row25;
    WatchRow25(h, row25);
    // Any failure counts, whatever its kind: the step decides.
    h.Run([&](Program& p, Platform& io) {
      RunStep(p, io, c.code, [] { throw std::out_of_range("no such element"); });
    });
    EXPECT_TRUE(h.returnedToMenu);
    EXPECT_EQ(row25, std::vector<std::string>{c.prompt});
    EXPECT_EQ(h.beeps(), 1);
  }
}

TEST(FailureHandler, DiskPromptLooksAndClearsAsTold) {
  Harness h;
  h.program.activeFile = TitleFile::Current;
  h.screen.SetColor(15, 1);
  h.Press("x").Press(key::Up).Press(key::Return);  // other keys are dropped silently
  int attempts = 0;
  h.console.onWait = [&](int) {
    EXPECT_EQ(h.Text(25), CurrfilPrompt);
    EXPECT_EQ(h.At(25, 1).fg, 30);
    EXPECT_EQ(h.At(25, 79).fg, 30);
    EXPECT_EQ(h.At(25, 1).bg, 1);
  };
  h.Run([&](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::LocateReadRecord, [&] {
      if (++attempts == 1) throw DiskFailure("cannot read CURRFIL: Input/output error");
      // The retry goes on where the prompt left the cursor.
      EXPECT_EQ(io.screen.Row(), 25);
      EXPECT_EQ(io.screen.Col(), 80);
      EXPECT_EQ(io.screen.Foreground(), 7);
    });
  });
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_EQ(h.Row(25), std::string(80, ' '));
  EXPECT_FALSE(h.returnedToMenu);
}

TEST(FailureHandler, ReturnRepeatsTheWholeStepEscLeavesForTheMenu) {
  Harness h;
  h.program.activeFile = TitleFile::Current;
  h.WriteFile("CURRFIL", Records({{"A", "a"}, {"B", "b"}}));
  h.files.Fail(FileCall::Open, "WFL", 1);
  h.Press(key::Return);
  int shown = 0;
  h.Run([&](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::LocateOpenFiles, [&] {
      ++shown;  // output and counting done before the failure are done again
      io.disk.Open(1, "CURRFIL", OpenMode::Read);
      io.disk.Open(2, "WFL", OpenMode::Write);
    });
  });
  // The first file was closed before the retry, so opening it again did not fail.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_TRUE(h.disk.IsOpen(1));
  EXPECT_TRUE(h.disk.IsOpen(2));

  // Esc: the menu, with every file closed and a held record given up.
  h.program.titleLocated = true;
  h.program.currentMenu = Menu::Edit;
  h.program.currentItem = 3;
  h.Press(key::Esc);
  h.Run([&](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::RebuildWriteWork,
            [&] { throw DiskFailure("cannot write WFL: No space left on device"); });
  });
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_FALSE(h.disk.IsOpen(2));
  EXPECT_FALSE(h.program.titleLocated);
  EXPECT_EQ(h.program.currentMenu, Menu::Edit);
  EXPECT_EQ(h.program.currentItem, 3);
}

TEST(FailureHandler, PrinterPromptThenRetryOrMenu) {
  Harness h;
  h.printer.offline = true;
  h.Press(key::Return).Press(key::Return);
  std::vector<std::string> row25;
  h.console.onWait = [&](int waits) {
    row25.push_back(h.Text(25));
    EXPECT_EQ(h.At(25, 1).fg, 30);
    if (waits == 1) h.printer.offline = false;  // paper is put in
  };
  h.Run([&](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::ScheduleDateHeading, [&] {
      io.printer.Print("WEDNESDAY, 1");
      io.printer.NewLine();
    });
  });
  EXPECT_EQ(row25, (std::vector<std::string>{PrinterPrompt, PrinterPrompt}));
  EXPECT_EQ(h.printer.output, "WEDNESDAY, 1\n");
  EXPECT_EQ(h.beeps(), 2);

  h.printer.offline = true;
  h.Press(key::Esc);
  h.Run([&](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::SummaryRows, [&] {
      io.printer.Print("x");
      io.printer.NewLine();
    });
  });
  EXPECT_TRUE(h.returnedToMenu);
}

TEST(FailureHandler, LibraryPromptRetryContinueMenu) {
  Harness h;
  h.screen.SetColor(7, 1);
  h.screen.Locate(5, 1);
  h.screen.Print("marker");
  // 'x' and an extended key are ignored; R tries again (LIBFIL still missing); c goes on.
  h.Press("x").Press(key::Extended('r')).Press("R").Press("c");
  std::vector<std::vector<std::string>> screens;
  h.console.onWait = [&](int) {
    screens.push_back({h.Text(2), h.Text(3), h.Text(4), h.Text(22), h.Text(23), h.Text(24)});
  };
  bool haveLibrary = true;
  int attempts = 0;
  h.Run([&](Program& p, Platform& io) {
    haveLibrary = RunLibraryStep(p, io, LocationCode::ScheduleOpenLibrary, [&] {
      ++attempts;
      io.disk.Open(1, "LIBFIL", OpenMode::Read);
    });
  });
  EXPECT_FALSE(haveLibrary);
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(h.beeps(), 2);
  const std::string line1 = "         There's a problem trying to read your library file (LIBFIL).";
  const std::string line2 =
      " Check disk/drive and hit 'R' to retry, 'C' to continue without using LIBFIL,";
  const std::string line3 = "                        or 'M' to return to the menu.";
  ASSERT_EQ(screens.size(), 4u);
  // The prompt scrolls the screen by one row; its lines stand on rows 22 to 24.
  EXPECT_EQ(screens[0], (std::vector<std::string>{"", "", "marker", line1, line2, line3}));
  EXPECT_EQ(screens[1], screens[0]);
  EXPECT_EQ(screens[2], screens[0]);
  // R blanked the rows (scrolling once more) before the second prompt scrolled again.
  EXPECT_EQ(screens[3], (std::vector<std::string>{"marker", "", "", line1, line2, line3}));
  EXPECT_EQ(h.At(22, 10).fg, 30);
  EXPECT_EQ(h.At(23, 2).fg, 14);
  EXPECT_EQ(h.At(24, 25).fg, 14);
  // After C the prompt stays.
  EXPECT_EQ(h.Text(22), line1);

  Harness m;
  m.Press("m");
  m.Run([&](Program& p, Platform& io) {
    (void)RunLibraryStep(p, io, LocationCode::ScheduleOpenLibrary,
                         [&] { io.disk.Open(1, "LIBFIL", OpenMode::Read); });
  });
  EXPECT_TRUE(m.returnedToMenu);

  Harness found;
  found.WriteFile("LIBFIL", Records({{"A", "a"}}));
  found.Run([&](Program& p, Platform& io) {
    haveLibrary = RunLibraryStep(p, io, LocationCode::ScheduleOpenLibrary,
                                 [&] { io.disk.Open(1, "LIBFIL", OpenMode::Read); });
  });
  EXPECT_TRUE(haveLibrary);
  EXPECT_EQ(found.beeps(), 0);
}

TEST(FailureHandler, UnprotectedStepEndsTheProgram) {
  Harness h;
  h.screen.SetColor(7, 1);
  h.disk.Open(1, "CURRFIL", OpenMode::Replace);
  std::optional<int> status = h.Run([](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::AddOpenActive,
            [] { throw DiskFailure("cannot open CURRFIL: No space left on device"); });
  });
  EXPECT_EQ(status, ExitFailure);
  EXPECT_EQ(h.Text(25), "Problem at line 3110 .  Contact program author with this error message.");
  EXPECT_EQ(h.At(25, 1).fg, 7);
  EXPECT_EQ(h.At(25, 1).bg, 1);
  EXPECT_EQ(h.report, "cannot open CURRFIL: No space left on device at line 3110");
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_FALSE(h.FileExists(ReplacementName("CURRFIL")));

  // The library step run as a plain step cannot go on without its file.
  Harness plain;
  status = plain.Run([](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::ScheduleOpenLibrary,
            [&] { io.disk.Open(1, "LIBFIL", OpenMode::Read); });
  });
  EXPECT_EQ(status, ExitFailure);
  EXPECT_EQ(plain.Text(25),
            "Problem at line 5220 .  Contact program author with this error message.");
}

// A record write that fails after its title line reached the file, then Return: the record is
// in the file once, whole.
TEST(FailureHandler, RetriedRecordWriteLeavesOneCopy) {
  Harness h;
  h.program.activeFile = TitleFile::Current;
  const std::string before = Records({{"ONE", " 5120800"}});
  h.WriteFile("CURRFIL", before);
  h.disk.Open(1, "CURRFIL", OpenMode::Append);
  h.files.LimitSize("CURRFIL", static_cast<long long>(before.size() + 5));  // "TWO\r\n" fits
  h.Press(key::Return).Press(key::Return);
  std::vector<std::string> files;
  h.console.onWait = [&](int waits) {
    files.push_back(h.ReadFile("CURRFIL"));
    if (waits == 1) h.files.Release();  // room is made on the disk
  };
  h.Run([&](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::AddWriteRecord,
            [&] { io.disk.WriteRecord(1, "TWO", " 5130900"); });
  });
  EXPECT_EQ(files, (std::vector<std::string>{before, before}));
  h.disk.CloseAll();
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records({{"ONE", " 5120800"}, {"TWO", " 5130900"}}));
  EXPECT_EQ(h.beeps(), 2);
}

// A step that writes several records and fails part way is retried from the state it began
// with, so the records it had written are not there twice.
TEST(FailureHandler, RetriedStepOfManyRecordsWritesEachOnce) {
  Harness h;
  h.WriteFile("WFL", Records({{"A", "a"}}));
  h.files.Fail(FileCall::Write, "WFL", 3);
  h.Press(key::Return);
  h.Run([&](Program& p, Platform& io) {
    RunStep(p, io, LocationCode::AlphabetizeAppendGroup, [&] {
      io.disk.Open(2, "WFL", OpenMode::Append);
      for (const char* title : {"B", "C", "D"}) io.disk.WriteRecord(2, title, "x");
      io.disk.Commit(2);
    });
  });
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_EQ(h.ReadFile("WFL"), Records({{"A", "a"}, {"B", "x"}, {"C", "x"}, {"D", "x"}}));
}

TEST(ProtectedSteps, UnknownCodeIsUnprotected) {
  EXPECT_EQ(StepOf(LocationCode::LocateCopyShownRecord).kind, StepKind::Unprotected);
  EXPECT_EQ(StepOf(static_cast<LocationCode>(9999)).kind, StepKind::Unprotected);
  EXPECT_EQ(StepOf(LocationCode::ScheduleOpenLibrary).kind, StepKind::LibraryStep);
  EXPECT_EQ(StepOf(LocationCode::RebuildOpenWorkAndActive).file, NamedFile::WorkFile);
}

}  // namespace
}  // namespace kdl::test
